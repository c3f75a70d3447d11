// SPDX-License-Identifier: MIT
// The linked list and its node. Both classes are exported whole, so any member they declare, even
// a private or a static one, is an exported name. What the members share is therefore written as
// free functions in the anonymous namespace below, with internal linkage; the ones that need the
// list's protected fields are handed them (the count, the item size, the links to exchange) as
// arguments or references.
// Before the public header: see Storage.h.
#include "Storage.h"

#include <Mintow/BaseList.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

using Mintow::detail::Allocate;
using Mintow::detail::CopyBytes;
using Mintow::detail::HeldBlock;
using Mintow::detail::MoveBytes;

namespace {

// The payload sizes of the common small items, which the assignment copies with a size known at
// compile time: half a 64-bit word, one, two and four words.
constexpr std::size_t kWord = sizeof(std::uint64_t);

inline std::size_t Bytes(std::int32_t itemSize) {
    return static_cast<std::size_t>(itemSize);
}

// The first two steps of every insertion: the node, then its payload. Nothing of the list is
// touched, so a failure leaves it as it was; the item is copied in by the caller.
CListItem* MakeNode(std::int32_t count, std::int32_t itemSize) {
    if (count == Mintow::detail::kMax32) {
        Mintow::detail::ThrowOutOfMemory();
    }
    // The node's memory goes back if its constructor (the payload) fails.
    HeldBlock memory(Allocate(sizeof(CListItem)));
    CListItem* node = ::new (memory.Get()) CListItem(itemSize);
    memory.Keep();
    return node;
}

// The item copied into a new node's payload. For the common small sizes the length is a constant
// here, which the compiler turns into a few moves: a copy of unknown length would be a call into
// the C library on every insertion.
inline void CopyItem(void* to, const void* from, std::size_t bytes) noexcept {
    switch (bytes) {
    case kWord / 2:
        std::memcpy(to, from, kWord / 2);
        break;
    case kWord:
        std::memcpy(to, from, kWord);
        break;
    case 2 * kWord:
        std::memcpy(to, from, 2 * kWord);
        break;
    case 4 * kWord:
        std::memcpy(to, from, 4 * kWord);
        break;
    default:
        CopyBytes(to, from, bytes);
        break;
    }
}

// Local rather than std::swap: an instantiation in namespace std would be exported.
template <class T>
void Exchange(T& a, T& b) noexcept {
    const T held = a;
    a = b;
    b = held;
}

// A node is never null here, so its block goes back without Release's test.
void DeleteNode(CListItem* node) noexcept {
    node->~CListItem();
    ::operator delete(node);
}

// The layouts clients are compiled against: on x86-64 and 64-bit Windows a node is 24 bytes with
// its fields at 0, 8 and 16, and a list 32 bytes (the virtual table pointer first) with its
// fields at 8, 16, 24 and 28. The classes are checked against them in their constructors, where
// the fields may be named, so that a field moved, retyped, added or removed fails every build
// rather than only the ABI comparison.
struct NodeLayout {
    CListItem* prev;
    CListItem* next;
    void* data;
};

struct ListLayout {
    const void* vtable;
    CListItem* header;
    CListItem* tail;
    std::int32_t itemSize;
    std::int32_t count;
};

} // namespace

CListItem::CListItem(std::int32_t dataSize)
    : prev(nullptr), next(nullptr), data(Allocate(dataSize)) {
    // A node has no virtual table and its fields share one access level: it is standard-layout,
    // so offsetof is well-defined here.
    static_assert(Mintow::detail::SameFootprint<CListItem, NodeLayout>(),
                  "CListItem's size is part of the published layout");
    static_assert(offsetof(CListItem, prev) == offsetof(NodeLayout, prev) &&
                      offsetof(CListItem, next) == offsetof(NodeLayout, next) &&
                      offsetof(CListItem, data) == offsetof(NodeLayout, data),
                  "CListItem's fields are part of the published layout");
}

// A node's payload is never null: the constructor either has it or throws.
CListItem::~CListItem() {
    ::operator delete(data);
}

CListItem* CListItem::GetNext() {
    return next;
}

CListItem* CListItem::GetPrev() {
    return prev;
}

CBaseList::CBaseList(std::int32_t size) : header(nullptr), tail(nullptr), itemSize(size), count(0) {
    static_assert(Mintow::detail::SameFootprint<CBaseList, ListLayout>(),
                  "CBaseList's size is part of the published layout");
    // offsetof on a class with a virtual table: see CBaseArray's constructor in BaseArray.cpp.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(CBaseList, header) == offsetof(ListLayout, header) &&
                      offsetof(CBaseList, tail) == offsetof(ListLayout, tail) &&
                      offsetof(CBaseList, itemSize) == offsetof(ListLayout, itemSize) &&
                      offsetof(CBaseList, count) == offsetof(ListLayout, count),
                  "CBaseList's fields are part of the published layout");
#pragma GCC diagnostic pop
}

// Delegating: once the target constructor has run, a throw from this body runs the destructor,
// which releases the nodes copied so far.
CBaseList::CBaseList(const CBaseList& other) : CBaseList(other.itemSize) {
    for (const CListItem* node = other.header; node != nullptr; node = node->next) {
        AddItem(node->data);
    }
}

// Node by node, reusing what the target has. With equal item sizes the first min(n, m) nodes and
// their payloads are kept and overwritten in order, the surplus nodes are released, and the missing
// ones are built first, as a list of their own, before anything of the target changes: a failure
// releases that chain and leaves the target as it was. With other item sizes no payload fits, so a
// complete copy is built first and then exchanged for the old nodes.
CBaseList& CBaseList::operator=(const CBaseList& other) {
    if (this == &other) {
        return *this;
    }
    if (itemSize != other.itemSize) {
        CBaseList copy(other);
        Exchange(header, copy.header);
        Exchange(tail, copy.tail);
        Exchange(itemSize, copy.itemSize);
        Exchange(count, copy.count);
        return *this;
    }
    const std::size_t bytes = Bytes(itemSize);

    // The copies of other's last m - n nodes, built from other's tail backwards in a list of
    // their own, whose destructor releases them should a later one fail.
    CBaseList missing(itemSize);
    const CListItem* source = other.tail;
    for (std::int32_t k = count; k < other.count; ++k) {
        missing.InsertItemAfter(nullptr, source->data); // as the new header
        source = source->prev;
    }

    // Nothing below allocates or throws. Payloads are overwritten pairwise; for the common small
    // item sizes the copy has a size known here, which the compiler turns into a few moves
    // instead of a call per node.
    CListItem* kept = nullptr; // the last node kept
    CListItem* node = header;
    const auto overwrite = [&](auto size) {
        for (source = other.header; source != nullptr && node != nullptr; source = source->next) {
            // The links are read before the store, which the compiler must assume may alias them.
            CListItem* following = node->next;
            CopyBytes(node->data, source->data, size);
            kept = node;
            node = following;
        }
    };
    switch (bytes) {
    case kWord / 2:
        overwrite(std::integral_constant<std::size_t, kWord / 2>());
        break;
    case kWord:
        overwrite(std::integral_constant<std::size_t, kWord>());
        break;
    case 2 * kWord:
        overwrite(std::integral_constant<std::size_t, 2 * kWord>());
        break;
    case 4 * kWord:
        overwrite(std::integral_constant<std::size_t, 4 * kWord>());
        break;
    default:
        overwrite(bytes);
        break;
    }
    // Past the kept nodes: the surplus when other is shorter, else null.
    while (node != nullptr) {
        CListItem* following = node->next;
        DeleteNode(node);
        node = following;
    }
    if (missing.header != nullptr) {
        missing.header->prev = kept;
        (kept != nullptr ? kept->next : header) = missing.header;
        tail = missing.tail;
        missing.header = nullptr;
        missing.tail = nullptr;
        missing.count = 0;
    } else {
        (kept != nullptr ? kept->next : header) = nullptr;
        tail = kept;
    }
    count = other.count;
    return *this;
}

CBaseList::~CBaseList() {
    RemoveAll();
}

CListItem* CBaseList::GetHeader() {
    return header;
}

CListItem* CBaseList::GetTail() {
    return tail;
}

std::int32_t CBaseList::GetCount() {
    return count;
}

CListItem* CBaseList::InsertItemBefore(CListItem* node, const void* item) {
    return InsertItemAfter(node->prev, item);
}

// The one linking step of all four insertions. A null `node` stands for the position before the
// header, which is how the other three insertions reach the front of the list.
CListItem* CBaseList::InsertItemAfter(CListItem* node, const void* item) {
    // Read once: the allocations in between are calls the compiler must assume may change it.
    const std::int32_t size = itemSize;
    CListItem* created = MakeNode(count, size);
    CopyItem(created->data, item, Bytes(size));
    CListItem* following = node != nullptr ? node->next : header;
    created->prev = node;
    created->next = following;
    (node != nullptr ? node->next : header) = created;
    (following != nullptr ? following->prev : tail) = created;
    ++count;
    return created;
}

CListItem* CBaseList::AddItem(const void* item) {
    return InsertItemAfter(tail, item);
}

CListItem* CBaseList::InsertHeaderItem(const void* item) {
    return InsertItemAfter(nullptr, item);
}

CListItem* CBaseList::ReplaceItemData(CListItem* node, const void* item) {
    MoveBytes(node->data, item, Bytes(itemSize));
    return node;
}

void CBaseList::GetItemData(CListItem* node, void* buffer) {
    MoveBytes(buffer, node->data, Bytes(itemSize));
}

void* CBaseList::GetItemData(CListItem* node) {
    return node->data;
}

std::int32_t CBaseList::RemoveItem(CListItem* node) {
    CListItem* before = node->prev;
    CListItem* following = node->next;
    (before != nullptr ? before->next : header) = following;
    (following != nullptr ? following->prev : tail) = before;
    --count;
    DeleteNode(node);
    return count;
}

std::int32_t CBaseList::RemoveHeader() {
    return header != nullptr ? RemoveItem(header) : count;
}

std::int32_t CBaseList::RemoveTail() {
    return tail != nullptr ? RemoveItem(tail) : count;
}

void CBaseList::RemoveAll() {
    // Tail towards header; no relinking is needed since every node goes.
    CListItem* node = tail;
    while (node != nullptr) {
        CListItem* before = node->prev;
        DeleteNode(node);
        node = before;
    }
    header = nullptr;
    tail = nullptr;
    count = 0;
}
