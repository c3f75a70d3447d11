// SPDX-License-Identifier: MIT
#ifndef MINTOW_TYPEDLIST_H
#define MINTOW_TYPEDLIST_H

#include <Mintow/BaseList.h>
#include <Mintow/TypedCommon.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

template <class T>
class CTypedList;

namespace Mintow {
namespace detail {

/// A bidirectional iterator over the items, holding the node it stands at and the list (for
/// stepping back from end() to the tail). Item is T or const T.
template <class T, class Item>
class ListIterator {
public:
    /// Walks forwards and backwards, one node at a time.
    using iterator_category = std::bidirectional_iterator_tag;
    /// The item type, without const.
    using value_type = T;
    /// Distances between iterators.
    using difference_type = std::ptrdiff_t;
    /// A pointer to the item in place.
    using pointer = Item*;
    /// The item in place.
    using reference = Item&;

    /// A singular iterator, for assigning to only.
    ListIterator() noexcept : list_(nullptr), node_(nullptr) {}

    /// An iterator converts to a const_iterator at the same place.
    template <class Other, class = typename std::enable_if<std::is_same<const Other, Item>::value &&
                                                           !std::is_same<Other, Item>::value>::type>
    ListIterator(const ListIterator<T, Other>& other) noexcept
        : list_(other.list_), node_(other.node_) {}

    /// The node the iterator stands at, null at end(): for the list's node operations.
    CListItem* GetNode() const noexcept { return node_; }

    /// The item in place, in the node's payload. Not at end().
    Item& operator*() const noexcept { return *CTypedList<T>::template Payload<Item>(node_); }
    /// The item in place. Not at end().
    Item* operator->() const noexcept { return CTypedList<T>::template Payload<Item>(node_); }

    /// Steps to the next node, end() after the tail. Not from end().
    ListIterator& operator++() noexcept {
        node_ = CTypedList<T>::Next(node_);
        return *this;
    }
    /// Steps to the next node and returns the iterator as it was.
    ListIterator operator++(int) noexcept {
        ListIterator before = *this;
        ++*this;
        return before;
    }
    /// Steps to the previous node; from end(), to the tail. Not from begin().
    ListIterator& operator--() noexcept {
        node_ = node_ != nullptr ? CTypedList<T>::Prev(node_) : CTypedList<T>::Tail(list_);
        return *this;
    }
    /// Steps to the previous node and returns the iterator as it was.
    ListIterator operator--(int) noexcept {
        ListIterator before = *this;
        --*this;
        return before;
    }

    /// Whether both stand at the same node (both at end() included).
    friend bool operator==(const ListIterator& a, const ListIterator& b) noexcept {
        return a.node_ == b.node_;
    }
    /// The negation of ==.
    friend bool operator!=(const ListIterator& a, const ListIterator& b) noexcept {
        return a.node_ != b.node_;
    }

private:
    friend class CTypedList<T>;
    friend class ListIterator<T, const T>;

    ListIterator(const CTypedList<T>* list, CListItem* node) noexcept : list_(list), node_(node) {}

    const CTypedList<T>* list_;
    CListItem* node_;
};

} // namespace detail
} // namespace Mintow

/// A CBaseList of items of type T, with an item size of sizeof(T), a bidirectional iterator and
/// the surface of a standard list.
///
/// Header-only: nothing here is exported from the module. The typed calls give the base's
/// results, out-of-memory states and caller's obligations (see BaseList.h) and hide the base's
/// void* forms on purpose; code that names the base (`list.CBaseList::AddItem(p)`) still reaches
/// them.
///
/// Inline and out of line: the iterator and the payload accessors read a node's links and payload
/// directly (CListItem befriends CTypedList for this), so walking the list and reading or
/// overwriting items cost no call into the module. Every insertion and removal calls into the
/// module, which takes and releases the nodes: every allocation and every out-of-memory state is
/// the base's own.
///
/// Counts: size_type is std::size_t; the count itself stays a signed 32-bit value, and an
/// insertion into a list of INT32_MAX nodes fails with std::bad_alloc (what() "bad allocation")
/// and changes nothing, as the base's insertions do.
///
/// T must be trivially copyable: items are copied as raw bytes and no constructor or destructor
/// ever runs on them. Every payload comes from the global operator new on its own, aligned to
/// its default alignment, which T must not exceed.
///
/// Invalidation: insertions invalidate nothing. A node, its payload address and an iterator at
/// it stay valid until that node is removed (RemoveItem, RemoveHeader, RemoveTail, RemoveAll,
/// pop_front, pop_back, erase, clear, assignment to the list, destruction). end() stays valid as
/// long as the list object lives. A move or swap hands the nodes to the other list: nodes,
/// payloads and iterators other than end() then belong to it.
///
/// Copies are deep: copying or assigning is the base's copy or assignment, one node and one
/// payload per item. Moves and swaps hand the nodes over: they allocate nothing and cannot throw.
///
/// The iterator accessors (begin, end, cbegin, cend, rbegin, rend, crbegin, crend) come from
/// the internal base Mintow::detail::TypedCommon, which CTypedArray<T> shares; it holds no data.
template <class T>
class MINTOW_DETAIL_EMPTY_BASES CTypedList
    : public CBaseList,
      public Mintow::detail::TypedCommon<CTypedList<T>, CBaseList, T,
                                         Mintow::detail::ListIterator<T, T>,
                                         Mintow::detail::ListIterator<T, const T>> {
    template <class Item>
    using Iterator = Mintow::detail::ListIterator<T, Item>;

public:
    /// The item type.
    using value_type = T;
    /// Sizes; every actual count fits a signed 32-bit integer.
    using size_type = std::size_t;
    /// Distances between iterators.
    using difference_type = std::ptrdiff_t;
    /// An item in place, in its node's payload.
    using reference = T&;
    /// A read-only item in place.
    using const_reference = const T&;
    /// A pointer to an item in place.
    using pointer = T*;
    /// A pointer to a read-only item in place.
    using const_pointer = const T*;
    /// A bidirectional iterator over the items, from the header to the tail.
    using iterator = Iterator<T>;
    /// A bidirectional iterator over the read-only items.
    using const_iterator = Iterator<const T>;
    /// Walks the items from the tail to the header.
    using reverse_iterator = std::reverse_iterator<iterator>;
    /// Walks the read-only items from the tail to the header.
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    /// An empty list of items of sizeof(T) bytes. Allocates nothing.
    CTypedList() : CBaseList(static_cast<std::int32_t>(sizeof(T))) {}

    /// A list holding copies of `items` in order: one AddItem each, two allocations per item.
    /// std::bad_alloc propagates, and what was made is released.
    CTypedList(std::initializer_list<T> items) : CTypedList() {
        Append(items.begin(), items.end());
    }

    /// A list holding copies of the items from `first` to `last` in order: one AddItem each.
    /// std::bad_alloc propagates, and what was made is released.
    template <class InputIt, class = typename std::enable_if<std::is_convertible<
                                 typename std::iterator_traits<InputIt>::iterator_category,
                                 std::input_iterator_tag>::value>::type>
    CTypedList(InputIt first, InputIt last) : CTypedList() {
        Append(first, last);
    }

    /// A deep copy of other's items in order: the base's copy constructor, two allocations per
    /// item. std::bad_alloc propagates, and what was made is released.
    CTypedList(const CTypedList& other) = default;

    /// Takes over other's nodes; other is left empty, ready for use. Allocates nothing.
    CTypedList(CTypedList&& other) noexcept : CTypedList() { Exchange(other); }

    /// Makes this list a deep copy of other: the base's assignment, which builds the copy first
    /// and on std::bad_alloc leaves this list as it was. Only a list of the same T is accepted.
    CTypedList& operator=(const CTypedList& other) = default;

    /// Releases this list's nodes and takes over other's; other is left empty, ready for use.
    /// Allocates nothing. Moving a list into itself changes nothing.
    CTypedList& operator=(CTypedList&& other) noexcept {
        if (this != &other) {
            RemoveAll();
            Exchange(other);
        }
        return *this;
    }

    /// Releases every node (the base's destructor).
    ~CTypedList() override = default;

    /// The number of items, as the base's GetCount; also on a const list. Inline, O(1).
    std::int32_t GetCount() const noexcept { return count; }
    /// The first node, or null when the list is empty, as the base's GetHeader; also on a const
    /// list, where the node serves for walking and for the const accessors below. Inline, O(1).
    CListItem* GetHeader() const noexcept { return header; }
    /// The last node, or null when the list is empty, as the base's GetTail; also on a const
    /// list. Inline, O(1).
    CListItem* GetTail() const noexcept { return tail; }

    /// Appends a node holding a copy of `item` and returns it: the base's AddItem, two
    /// allocations. On std::bad_alloc nothing changed. `item` may be an item of this list.
    CListItem* AddItem(const T& item) { return CBaseList::AddItem(std::addressof(item)); }
    /// Makes a node holding a copy of `item` the first node and returns it: the base's
    /// InsertHeaderItem, two allocations.
    CListItem* InsertHeaderItem(const T& item) {
        return CBaseList::InsertHeaderItem(std::addressof(item));
    }
    /// Links a node holding a copy of `item` just before `node` and returns it: the base's
    /// InsertItemBefore, two allocations.
    CListItem* InsertItemBefore(CListItem* node, const T& item) {
        return CBaseList::InsertItemBefore(node, std::addressof(item));
    }
    /// Links a node holding a copy of `item` just after `node` and returns it: the base's
    /// InsertItemAfter, two allocations.
    CListItem* InsertItemAfter(CListItem* node, const T& item) {
        return CBaseList::InsertItemAfter(node, std::addressof(item));
    }

    /// Overwrites the item of `node` with a copy of `item` and returns `node`, as the base's
    /// ReplaceItemData. Inline, O(1). `item` may be an item of this list.
    CListItem* ReplaceItemData(CListItem* node, const T& item) {
        std::memmove(node->data, std::addressof(item), sizeof(T));
        return node;
    }
    /// The item of `node` in place, as the base's GetItemData. Inline, O(1).
    T* GetItemData(CListItem* node) { return Payload<T>(node); }
    /// The read-only item of `node` in place.
    const T* GetItemData(CListItem* node) const { return Payload<const T>(node); }
    /// Copies the item of `node` into `item`, as the base's GetItemData. Inline, O(1).
    void GetItemData(CListItem* node, T& item) const {
        std::memmove(static_cast<void*>(std::addressof(item)), node->data, sizeof(T));
    }

    /// An iterator at `node`, a node of this list; end() for null. O(1).
    iterator GetIterator(CListItem* node) noexcept { return iterator(this, node); }
    /// A read-only iterator at `node`, a node of this list; end() for null.
    const_iterator GetIterator(CListItem* node) const noexcept {
        return const_iterator(this, node);
    }

    /// The number of items, as GetCount. O(1).
    size_type size() const noexcept { return static_cast<size_type>(count); }
    /// Whether the list holds no items. O(1).
    bool empty() const noexcept { return count == 0; }

    /// The first item, unchecked: the caller keeps the list non-empty. O(1).
    T& front() { return *Payload<T>(header); }
    /// The first read-only item, unchecked: the caller keeps the list non-empty.
    const T& front() const { return *Payload<const T>(header); }
    /// The last item, unchecked: the caller keeps the list non-empty. O(1).
    T& back() { return *Payload<T>(tail); }
    /// The last read-only item, unchecked: the caller keeps the list non-empty.
    const T& back() const { return *Payload<const T>(tail); }

    /// Appends a copy of `item`: the base's AddItem, two allocations; invalidates nothing. On
    /// std::bad_alloc nothing changed. `item` may be an item of this list.
    void push_back(const T& item) { AddItem(item); }
    /// Makes a copy of `item` the first item: the base's InsertHeaderItem, two allocations;
    /// invalidates nothing. On std::bad_alloc nothing changed.
    void push_front(const T& item) { CBaseList::InsertHeaderItem(std::addressof(item)); }
    /// Removes the last item, if any: the base's RemoveTail. O(1); allocates nothing;
    /// invalidates only the tail's node and iterators at it.
    void pop_back() { CBaseList::RemoveTail(); }
    /// Removes the first item, if any: the base's RemoveHeader. O(1); allocates nothing;
    /// invalidates only the header's node and iterators at it.
    void pop_front() { CBaseList::RemoveHeader(); }
    /// Inserts a copy of `item` before `pos` (end() appends) and returns an iterator at it: the
    /// base's InsertItemBefore, or AddItem at end(); two allocations, invalidating nothing. On
    /// std::bad_alloc nothing changed. `item` may be an item of this list.
    iterator insert(const_iterator pos, const T& item) {
        CListItem* node = pos.node_ != nullptr
                              ? CBaseList::InsertItemBefore(pos.node_, std::addressof(item))
                              : CBaseList::AddItem(std::addressof(item));
        return iterator(this, node);
    }
    /// Removes the item at `pos` (not end()) and returns an iterator at the item that followed
    /// it: the base's RemoveItem. O(1); invalidates only that node and iterators at it.
    iterator erase(const_iterator pos) {
        CListItem* following = pos.node_->next;
        CBaseList::RemoveItem(pos.node_);
        return iterator(this, following);
    }
    /// Removes every item: the base's RemoveAll, releasing every node. O(count).
    void clear() { CBaseList::RemoveAll(); }

    /// Exchanges nodes with other. Allocates nothing; iterators other than end() and nodes now
    /// belong to the other list.
    void swap(CTypedList& other) noexcept { Exchange(other); }
    /// Exchanges the two lists' contents, as a.swap(b).
    friend void swap(CTypedList& a, CTypedList& b) noexcept { a.Exchange(b); }

    /// Whether both lists hold equal items in the same order, comparing with T's own == (not
    /// the bytes: padding and floating-point values may differ). O(count).
    friend bool operator==(const CTypedList& a, const CTypedList& b) {
        return a.count == b.count && std::equal(a.begin(), a.end(), b.begin());
    }
    /// The negation of ==.
    friend bool operator!=(const CTypedList& a, const CTypedList& b) { return !(a == b); }

private:
    template <class, class>
    friend class Mintow::detail::ListIterator;
    friend class Mintow::detail::TypedCommon<CTypedList, CBaseList, T, iterator, const_iterator>;

    iterator BeginPosition() const noexcept { return iterator(this, header); }
    iterator EndPosition() const noexcept { return iterator(this, nullptr); }

    template <class Item>
    static Item* Payload(const CListItem* node) noexcept {
        return static_cast<Item*>(node->data);
    }
    static CListItem* Next(const CListItem* node) noexcept { return node->next; }
    static CListItem* Prev(const CListItem* node) noexcept { return node->prev; }
    static CListItem* Tail(const CTypedList* list) noexcept { return list->tail; }

    void Exchange(CTypedList& other) noexcept {
        std::swap(header, other.header);
        std::swap(tail, other.tail);
        std::swap(count, other.count);
    }

    template <class InputIt>
    void Append(InputIt first, InputIt last) {
        for (; first != last; ++first) {
            push_back(*first);
        }
    }
};

#endif
