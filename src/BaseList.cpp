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

using mintow::Allocate;
using mintow::CopyBytes;
using mintow::HeldBlock;
using mintow::MoveBytes;
using mintow::Release;

namespace {

inline std::size_t Bytes(std::int32_t itemSize) {
    return static_cast<std::size_t>(itemSize);
}

// The first two steps of every insertion: the node, then its payload. Nothing of the list is
// touched, so a failure leaves it as it was; the item is copied in by the caller.
CListItem* MakeNode(std::int32_t count, std::int32_t itemSize) {
    if (count == mintow::kMax32) {
        mintow::ThrowOutOfMemory();
    }
    // The node's memory goes back if its constructor (the payload) fails.
    HeldBlock memory(Allocate(sizeof(CListItem)));
    CListItem* node = ::new (memory.Get()) CListItem(itemSize);
    memory.Keep();
    return node;
}

// Local rather than std::swap: an instantiation in namespace std would be exported.
template <class T>
void Exchange(T& a, T& b) noexcept {
    const T held = a;
    a = b;
    b = held;
}

void DeleteNode(CListItem* node) noexcept {
    node->~CListItem();
    Release(node);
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
    static_assert(mintow::SameFootprint<CListItem, NodeLayout>(),
                  "CListItem's size is part of the published layout");
    static_assert(offsetof(CListItem, prev) == offsetof(NodeLayout, prev) &&
                      offsetof(CListItem, next) == offsetof(NodeLayout, next) &&
                      offsetof(CListItem, data) == offsetof(NodeLayout, data),
                  "CListItem's fields are part of the published layout");
}

CListItem::~CListItem() {
    Release(data);
}

CListItem* CListItem::GetNext() {
    return next;
}

CListItem* CListItem::GetPrev() {
    return prev;
}

CBaseList::CBaseList(std::int32_t size) : header(nullptr), tail(nullptr), itemSize(size), count(0) {
    static_assert(mintow::SameFootprint<CBaseList, ListLayout>(),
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

CBaseList& CBaseList::operator=(const CBaseList& other) {
    if (this != &other) {
        CBaseList copy(other);
        Exchange(header, copy.header);
        Exchange(tail, copy.tail);
        Exchange(itemSize, copy.itemSize);
        Exchange(count, copy.count);
    }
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
    // Read once: the allocator calls in between would otherwise make the compiler load the
    // field again for the copy.
    const std::int32_t s = itemSize;
    CListItem* created = MakeNode(count, s);
    CopyBytes(created->data, item, Bytes(s));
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
