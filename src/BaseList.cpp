// SPDX-License-Identifier: MIT
#include <Mintow/BaseList.h>

#include "Storage.h"

using mintow::Allocate;
using mintow::CopyBytes;
using mintow::MoveBytes;
using mintow::Release;

namespace {

inline std::size_t Bytes(std::int32_t itemSize) {
    return static_cast<std::size_t>(itemSize);
}

// Gives the node's memory back if its constructor (the payload) fails.
struct NodeMemory {
    void* block;
    NodeMemory(const NodeMemory&) = delete;
    NodeMemory& operator=(const NodeMemory&) = delete;
    ~NodeMemory() { Release(block); }
};

// The first two steps of every insertion: the node, then its payload. Nothing of the list is
// touched, so a failure leaves it as it was; the item is copied in by the caller.
CListItem* MakeNode(std::int32_t count, std::int32_t itemSize) {
    if (count == mintow::kMaxCount) {
        mintow::ThrowOutOfMemory();
    }
    NodeMemory memory{Allocate(sizeof(CListItem))};
    CListItem* node = ::new (memory.block) CListItem(itemSize);
    memory.block = nullptr;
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

} // namespace

CListItem::CListItem(std::int32_t dataSize)
    : prev(nullptr), next(nullptr), data(Allocate(dataSize)) {}

CListItem::~CListItem() {
    Release(data);
}

CListItem* CListItem::GetNext() {
    return next;
}

CListItem* CListItem::GetPrev() {
    return prev;
}

CBaseList::CBaseList(std::int32_t size)
    : header(nullptr), tail(nullptr), itemSize(size), count(0) {}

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
    CListItem* created = MakeNode(count, itemSize);
    CopyBytes(created->data, item, Bytes(itemSize));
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
