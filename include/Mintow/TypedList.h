// SPDX-License-Identifier: MIT
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201103L
#error "Mintow needs C++11 or later"
#else // the rest of the header: an older mode gets the one line above, nothing after it
#ifndef MINTOW_TYPEDLIST_H
#define MINTOW_TYPEDLIST_H

#include <Mintow/BaseList.h>
#include <Mintow/TypedCommon.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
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
    MINTOW_DETAIL_MODE_TAG ListIterator() noexcept : list_(nullptr), node_(nullptr) {}

    /// An iterator converts to a const_iterator at the same place.
    template <class Other, class = typename std::enable_if<std::is_same<const Other, Item>::value &&
                                                           !std::is_same<Other, Item>::value>::type>
    MINTOW_DETAIL_MODE_TAG ListIterator(const ListIterator<T, Other>& other) noexcept
        : list_(other.list_), node_(other.node_) {}

    /// The node the iterator stands at, null at end(): for the list's node operations.
    MINTOW_DETAIL_MODE_TAG CListItem* GetNode() const noexcept { return node_; }

    /// The item in place, in the node's payload. Not at end() (checked in the checked mode).
    MINTOW_DETAIL_MODE_TAG Item& operator*() const noexcept {
        MINTOW_CHECK(node_ != nullptr, CTypedList<T>, "iterator::operator*", "dereference of end()",
                     0, 0);
        return *CTypedList<T>::template Payload<Item>(node_);
    }
    /// The item in place. Not at end() (checked in the checked mode).
    MINTOW_DETAIL_MODE_TAG Item* operator->() const noexcept {
        MINTOW_CHECK(node_ != nullptr, CTypedList<T>, "iterator::operator->",
                     "dereference of end()", 0, 0);
        return CTypedList<T>::template Payload<Item>(node_);
    }

    /// Steps to the next node, end() after the tail. Not from end() (checked in the checked
    /// mode).
    MINTOW_DETAIL_MODE_TAG ListIterator& operator++() noexcept {
        MINTOW_CHECK(node_ != nullptr, CTypedList<T>, "iterator::operator++", "increment of end()",
                     0, 0);
        node_ = CTypedList<T>::Next(node_);
        return *this;
    }
    /// Steps to the next node and returns the iterator as it was.
    MINTOW_DETAIL_MODE_TAG ListIterator operator++(int) noexcept {
        ListIterator before = *this;
        ++*this;
        return before;
    }
    /// Steps to the previous node; from end(), to the tail. Not from begin() (checked in the
    /// checked mode).
    MINTOW_DETAIL_MODE_TAG ListIterator& operator--() noexcept {
        MINTOW_CHECK(node_ != nullptr ? CTypedList<T>::Prev(node_) != nullptr
                                      : list_ != nullptr && CTypedList<T>::Tail(list_) != nullptr,
                     CTypedList<T>, "iterator::operator--", "decrement of begin()", 0, 0);
        node_ = node_ != nullptr ? CTypedList<T>::Prev(node_) : CTypedList<T>::Tail(list_);
        return *this;
    }
    /// Steps to the previous node and returns the iterator as it was.
    MINTOW_DETAIL_MODE_TAG ListIterator operator--(int) noexcept {
        ListIterator before = *this;
        --*this;
        return before;
    }

    /// Whether both stand at the same node (both at end() included).
    MINTOW_DETAIL_MODE_TAG friend bool operator==(const ListIterator& a,
                                                  const ListIterator& b) noexcept {
        return a.node_ == b.node_;
    }
    /// The negation of ==.
    MINTOW_DETAIL_MODE_TAG friend bool operator!=(const ListIterator& a,
                                                  const ListIterator& b) noexcept {
        return a.node_ != b.node_;
    }

private:
    friend class CTypedList<T>;
    friend class ListIterator<T, const T>;

    MINTOW_DETAIL_MODE_TAG ListIterator(const CTypedList<T>* list, CListItem* node) noexcept
        : list_(list), node_(node) {}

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
/// directly (CListItem befriends CTypedList for this), so walking the list, reading or
/// overwriting items and relinking nodes (splice, merge, reverse, sort) cost no call into the
/// module. Every node is made and released by the module (its insertions and removals): every
/// allocation and every out-of-memory state is the base's own.
///
/// Out of memory: every call that allocates either completes or throws std::bad_alloc (what()
/// "bad allocation") and changes nothing. A call that makes several nodes (insert of n items or a
/// range, assign, resize, the counted constructors) makes all of them first, in a list of its
/// own, and links them in only when every one is made.
///
/// Counts: size_type is std::size_t, but the count stays a signed 32-bit value: max_size() is
/// INT32_MAX. A call that would take the count beyond it (an insertion into a full list, a count
/// argument too large, a splice or merge of two lists whose counts add up to more) fails with
/// std::bad_alloc before it allocates or relinks anything, as the base's insertions do. A client
/// compiled without exceptions gets one line on stderr and an abort for it instead (see
/// TypedCommon.h), and std::terminate when the module runs out of memory.
///
/// T must be trivially copyable: items are copied as raw bytes and no constructor or destructor
/// ever runs on them (emplace makes the item from its arguments and copies it in). Every payload
/// comes from the global operator new on its own, aligned to its default alignment, which T must
/// not exceed.
///
/// Invalidation: insertions, splices, merges, reverse and sort invalidate nothing; a node spliced
/// or merged from another list keeps its address and its iterators, which now walk this list. A
/// node, its payload address and an iterator at it stay valid until that node is removed
/// (RemoveItem, RemoveHeader, RemoveTail, RemoveAll, pop_front, pop_back, erase, remove, unique,
/// clear, resize, a shrinking assignment, destruction). end() stays valid as long as the list
/// object lives. A move or swap hands the nodes to the other list: nodes, payloads and iterators
/// other than end() then belong to it.
///
/// Copies are deep. Copy assignment and assign reuse this list's nodes, as the base's assignment
/// does: the first nodes stay where they are and take the new items (iterators at them stay valid
/// and see the new items), the surplus is released and only the missing nodes are made. Moves
/// and swaps hand the nodes over: they allocate nothing and cannot throw.
///
/// Checked mode (MINTOW_ASSERTIONS, see Assertions.h): front, back, pop_front and pop_back test
/// that the list is not empty; the iterator tests that it is not dereferenced or incremented at
/// end() nor decremented at begin(); insert, emplace, erase and splice test that each position
/// is end() of this list or a node of it, and that a range is ordered. Whether a node belongs to
/// the list is answered at once for the header, the tail and end(), and by a walk from the node
/// towards the header otherwise, so the checked mode makes such calls O(count) in the worst case.
///
/// The iterator accessors (begin, end, cbegin, cend, rbegin, rend, crbegin, crend), the
/// comparisons, swap, C++20's erase and erase_if and C++23's range members (append_range,
/// insert_range, assign_range; with the standard library's range concepts) come from the
/// internal base Mintow::detail::TypedCommon, which CTypedArray<T> shares; it holds no data.
/// Every call that makes several nodes (from a range or as n copies of a value) makes them through
/// one path, fed by what yields the items, so that the range members and their iterator-pair
/// siblings make, fail and reuse nodes alike.
MINTOW_DETAIL_CONTAINER_BEGIN
template <class T>
class MINTOW_DETAIL_EMPTY_BASES CTypedList
    : public CBaseList,
      public Mintow::detail::TypedCommon<CTypedList<T>, CBaseList, T,
                                         Mintow::detail::ListIterator<T, T>,
                                         Mintow::detail::ListIterator<T, const T>> {
    template <class Item>
    using Iterator = Mintow::detail::ListIterator<T, Item>;

public:
    /// \name Member types
    /// @{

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

    /// @}

    /// \name Construction and assignment
    /// @{

    /// An empty list of items of sizeof(T) bytes. Allocates nothing.
    MINTOW_DETAIL_MODE_TAG CTypedList() noexcept
        : CBaseList(static_cast<std::int32_t>(sizeof(T))) {}

    /// A list of n value-initialised items (zero bytes for a plain struct): two allocations each.
    /// std::bad_alloc propagates, also for n beyond max_size(), and what was made is released.
    MINTOW_DETAIL_MODE_TAG explicit CTypedList(size_type n) : CTypedList() {
        RequireRoom(0, n, "CTypedList");
        Append(CopyValues(n, T()));
    }

    /// A list of n copies of `item`: two allocations each. std::bad_alloc propagates, also for n
    /// beyond max_size(), and what was made is released.
    MINTOW_DETAIL_MODE_TAG CTypedList(size_type n, const T& item) : CTypedList() {
        RequireRoom(0, n, "CTypedList");
        Append(CopyValues(n, item));
    }

    /// A list holding copies of `items` in order: two allocations per item.
    /// std::bad_alloc propagates, and what was made is released.
    MINTOW_DETAIL_MODE_TAG CTypedList(std::initializer_list<T> items) : CTypedList() {
        Append(IteratorValues<const T*>(items.begin(), items.end()));
    }

    /// A list holding copies of the items from `first` to `last` in order: two allocations per
    /// item. std::bad_alloc propagates, and what was made is released.
    template <class InputIt, class = Mintow::detail::RequireInputIterator<InputIt>>
    MINTOW_DETAIL_MODE_TAG CTypedList(InputIt first, InputIt last) : CTypedList() {
        Append(IteratorValues<InputIt>(first, last));
    }

    /// A deep copy of other's items in order: the base's copy constructor, two allocations per
    /// item. std::bad_alloc propagates, and what was made is released.
    CTypedList(const CTypedList& other) = default;

    /// Takes over other's nodes; other is left empty, ready for use. Allocates nothing.
    MINTOW_DETAIL_MODE_TAG CTypedList(CTypedList&& other) noexcept : CTypedList() {
        Exchange(other);
    }

    /// Makes this list a copy of other: the base's assignment, which reuses this list's nodes
    /// (see the class comment), allocates only the nodes missing and on std::bad_alloc leaves
    /// this list as it was. Lists of the same length are copied without allocating. Only a list
    /// of the same T is accepted.
    CTypedList& operator=(const CTypedList& other) = default;

    /// Releases this list's nodes and takes over other's; other is left empty, ready for use.
    /// Allocates nothing. Moving a list into itself changes nothing.
    MINTOW_DETAIL_MODE_TAG CTypedList& operator=(CTypedList&& other) noexcept {
        Common::TakeOver(other);
        return *this;
    }

    /// Makes this list hold copies of `items`, as assign(items).
    MINTOW_DETAIL_MODE_TAG CTypedList& operator=(std::initializer_list<T> items) {
        assign(items);
        return *this;
    }

    /// Makes this list hold n copies of `item`, reusing its nodes as copy assignment does:
    /// allocates only the n - size() missing nodes, all before anything changes; on
    /// std::bad_alloc (also for n beyond max_size()) nothing changed. `item` may be an item of
    /// this list.
    MINTOW_DETAIL_MODE_TAG void assign(size_type n, const T& item) {
        RequireRoom(0, n, "assign");
        AssignValues(CopyValues(n, item), "assign");
    }

    /// Makes this list hold copies of the items from `first` to `last`, which are not items of
    /// this list, reusing its nodes as copy assignment does. A forward range is read twice, and
    /// only the nodes missing are made, first; a single-pass range is copied into new nodes, and
    /// then this list's old nodes are released. On std::bad_alloc nothing changed.
    template <class InputIt, class = Mintow::detail::RequireInputIterator<InputIt>>
    MINTOW_DETAIL_MODE_TAG void assign(InputIt first, InputIt last) {
        AssignValues(IteratorValues<InputIt>(first, last), "assign");
    }

    /// Makes this list hold copies of `items`, as assign(items.begin(), items.end()).
    MINTOW_DETAIL_MODE_TAG void assign(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
    }

    /// Releases every node (the base's destructor).
    ~CTypedList() override = default;

    /// @}

    /// \name Capacity
    /// @{

    /// The number of items, as GetCount. O(1).
    MINTOW_DETAIL_MODE_TAG size_type size() const noexcept { return static_cast<size_type>(count); }
    /// Whether the list holds no items. O(1).
    MINTOW_DETAIL_MODE_TAG bool empty() const noexcept { return count == 0; }
    /// The most items a list holds: INT32_MAX, since the count is a signed 32-bit value.
    MINTOW_DETAIL_MODE_TAG size_type max_size() const noexcept {
        return static_cast<size_type>(Mintow::detail::kMaxCount);
    }

    /// @}

    /// \name Element access
    /// @{

    /// The first item, unchecked (checked in the checked mode): the caller keeps the list
    /// non-empty. O(1).
    MINTOW_DETAIL_MODE_TAG T& front() {
        CheckNotEmpty("front");
        return *Payload<T>(header);
    }
    /// The first read-only item, unchecked (checked in the checked mode).
    MINTOW_DETAIL_MODE_TAG const T& front() const {
        CheckNotEmpty("front");
        return *Payload<const T>(header);
    }
    /// The last item, unchecked (checked in the checked mode): the caller keeps the list
    /// non-empty. O(1).
    MINTOW_DETAIL_MODE_TAG T& back() {
        CheckNotEmpty("back");
        return *Payload<T>(tail);
    }
    /// The last read-only item, unchecked (checked in the checked mode).
    MINTOW_DETAIL_MODE_TAG const T& back() const {
        CheckNotEmpty("back");
        return *Payload<const T>(tail);
    }

    /// @}

    /// \name Iterators
    /// begin(), end() and the other accessors come from the shared base; end() can be
    /// decremented to the tail.
    /// @{

    /// An iterator at `node`, a node of this list; end() for null. O(1).
    MINTOW_DETAIL_MODE_TAG iterator GetIterator(CListItem* node) noexcept {
        return iterator(this, node);
    }
    /// A read-only iterator at `node`, a node of this list; end() for null.
    MINTOW_DETAIL_MODE_TAG const_iterator GetIterator(CListItem* node) const noexcept {
        return const_iterator(this, node);
    }

    /// @}

    /// \name Modifiers
    /// @{

    /// Appends a copy of `item`: the base's AddItem, two allocations; invalidates nothing. On
    /// std::bad_alloc nothing changed. `item` may be an item of this list.
    MINTOW_DETAIL_MODE_TAG void push_back(const T& item) {
        CBaseList::AddItem(std::addressof(item));
    }
    /// Makes a copy of `item` the first item: the base's InsertHeaderItem, two allocations;
    /// invalidates nothing. On std::bad_alloc nothing changed.
    MINTOW_DETAIL_MODE_TAG void push_front(const T& item) {
        CBaseList::InsertHeaderItem(std::addressof(item));
    }
    /// Appends an item made from `args` (T(args...), or T{args...} for an aggregate) and returns
    /// it in place, as push_back.
    template <class... Args>
    MINTOW_DETAIL_MODE_TAG T& emplace_back(Args&&... args) {
        const T item = Mintow::detail::MakeItem<T>(std::forward<Args>(args)...);
        return *Payload<T>(CBaseList::AddItem(std::addressof(item)));
    }
    /// Makes an item made from `args` the first item and returns it in place, as push_front.
    template <class... Args>
    MINTOW_DETAIL_MODE_TAG T& emplace_front(Args&&... args) {
        const T item = Mintow::detail::MakeItem<T>(std::forward<Args>(args)...);
        return *Payload<T>(CBaseList::InsertHeaderItem(std::addressof(item)));
    }
    /// Removes the last item: the base's RemoveTail. O(1); allocates nothing; invalidates only
    /// the tail's node and iterators at it. The list must not be empty (checked in the checked
    /// mode; otherwise, as the base's RemoveTail, nothing happens).
    MINTOW_DETAIL_MODE_TAG void pop_back() {
        CheckNotEmpty("pop_back");
        CBaseList::RemoveTail();
    }
    /// Removes the first item: the base's RemoveHeader. O(1); allocates nothing; invalidates
    /// only the header's node and iterators at it. The list must not be empty (checked in the
    /// checked mode; otherwise nothing happens).
    MINTOW_DETAIL_MODE_TAG void pop_front() {
        CheckNotEmpty("pop_front");
        CBaseList::RemoveHeader();
    }

    /// Inserts a copy of `item` before `pos` (end() appends) and returns an iterator at it: the
    /// base's InsertItemBefore, or AddItem at end(); two allocations, invalidating nothing. On
    /// std::bad_alloc nothing changed. `item` may be an item of this list.
    MINTOW_DETAIL_MODE_TAG iterator insert(const_iterator pos, const T& item) {
        CheckPosition(pos, "insert");
        return iterator(this, InsertBefore(pos.node_, item));
    }
    /// Inserts n copies of `item` before `pos` and returns an iterator at the first (pos when n
    /// is 0). The n nodes are made first and then linked in: on std::bad_alloc (also for a count
    /// beyond max_size()) nothing changed. `item` may be an item of this list.
    MINTOW_DETAIL_MODE_TAG iterator insert(const_iterator pos, size_type n, const T& item) {
        // The count first, so that no node is made for a count that cannot be; InsertValues
        // checks the position.
        RequireRoom(count, n, "insert");
        return InsertValues(pos, CopyValues(n, item), "insert");
    }
    /// Inserts copies of the items from `first` to `last` before `pos` and returns an iterator at
    /// the first (pos for an empty range). The nodes are made first and then linked in: on
    /// std::bad_alloc nothing changed. The range may be of this list.
    template <class InputIt, class = Mintow::detail::RequireInputIterator<InputIt>>
    MINTOW_DETAIL_MODE_TAG iterator insert(const_iterator pos, InputIt first, InputIt last) {
        return InsertValues(pos, IteratorValues<InputIt>(first, last), "insert");
    }
    /// Inserts copies of `items` before `pos`, as insert(pos, items.begin(), items.end()).
    MINTOW_DETAIL_MODE_TAG iterator insert(const_iterator pos, std::initializer_list<T> items) {
        return insert(pos, items.begin(), items.end());
    }
    /// Inserts an item made from `args` before `pos` and returns an iterator at it, as
    /// insert(pos, item).
    template <class... Args>
    MINTOW_DETAIL_MODE_TAG iterator emplace(const_iterator pos, Args&&... args) {
        CheckPosition(pos, "emplace");
        return iterator(this, InsertBefore(pos.node_, Mintow::detail::MakeItem<T>(
                                                          std::forward<Args>(args)...)));
    }

    /// Removes the item at `pos` (a node of this list, not end(): checked in the checked mode)
    /// and returns an iterator at the item that followed it: the base's RemoveItem. O(1);
    /// invalidates only that node and iterators at it.
    MINTOW_DETAIL_MODE_TAG iterator erase(const_iterator pos) {
        CheckNode(pos, "erase");
        CListItem* following = pos.node_->next;
        CBaseList::RemoveItem(pos.node_);
        return iterator(this, following);
    }
    /// Removes the items from `first` up to `last` (an ordered range of this list: checked in the
    /// checked mode) and returns `last`: the base's RemoveItem for each. Allocates nothing.
    MINTOW_DETAIL_MODE_TAG iterator erase(const_iterator first, const_iterator last) {
        CheckPosition(first, "erase");
        CheckPosition(last, "erase");
        CListItem* node = first.node_;
        while (node != last.node_) {
            MINTOW_CHECK(node != nullptr, CTypedList, "erase", "range not ordered", 0, 0);
            CListItem* following = node->next;
            CBaseList::RemoveItem(node);
            node = following;
        }
        return iterator(this, last.node_);
    }
    /// Removes every item: the base's RemoveAll, releasing every node. O(count).
    MINTOW_DETAIL_MODE_TAG void clear() { CBaseList::RemoveAll(); }

    /// Makes the list hold n items: the surplus is removed from the tail, or value-initialised
    /// items are appended, all made before any is linked in. On std::bad_alloc (also for n
    /// beyond max_size()) nothing changed.
    MINTOW_DETAIL_MODE_TAG void resize(size_type n) { Resize(n, T()); }
    /// Makes the list hold n items, appending copies of `item` where it grows. `item` may be an
    /// item of this list.
    MINTOW_DETAIL_MODE_TAG void resize(size_type n, const T& item) { Resize(n, item); }

    /// Exchanges nodes with other. Allocates nothing; iterators other than end() and nodes now
    /// belong to the other list.
    MINTOW_DETAIL_MODE_TAG void swap(CTypedList& other) noexcept { Exchange(other); }

    /// @}

    /// \name List operations
    /// Relinking, never allocating: the nodes and their payloads stay where they are.
    /// @{

    /// Moves every node of `other` (another list) before `pos`. O(1). Throws std::bad_alloc, and
    /// moves nothing, when the two counts add up to more than max_size().
    MINTOW_DETAIL_MODE_TAG void splice(const_iterator pos, CTypedList& other) {
        CheckPosition(pos, "splice");
        MINTOW_CHECK(&other != this, CTypedList, "splice", "a list spliced into itself", 0, 0);
        RequireRoom(count, other.size(), "splice");
        LinkBefore(pos.node_, other);
    }
    /// As splice(pos, other).
    MINTOW_DETAIL_MODE_TAG void splice(const_iterator pos, CTypedList&& other) {
        splice(pos, other);
    }
    /// Moves the node at `it` (a node of `other`, which may be this list) before `pos`. O(1).
    /// Throws std::bad_alloc, and moves nothing, when this list is full and other is another.
    MINTOW_DETAIL_MODE_TAG void splice(const_iterator pos, CTypedList& other, const_iterator it) {
        CheckPosition(pos, "splice");
        other.CheckNode(it, "splice");
        CListItem* node = it.node_;
        if (&other == this && (node == pos.node_ || node->next == pos.node_)) {
            return; // already in place
        }
        if (&other != this) {
            RequireRoom(count, 1, "splice");
        }
        Relink(other, node, node, 1, pos.node_);
    }
    /// As splice(pos, other, it).
    MINTOW_DETAIL_MODE_TAG void splice(const_iterator pos, CTypedList&& other, const_iterator it) {
        splice(pos, other, it);
    }
    /// Moves the nodes from `first` up to `last`, an ordered range of `other` (which may be this
    /// list, but then `pos` is not in the range), before `pos`. O(1) within a list; from another
    /// list it walks the range to count it. Throws std::bad_alloc, and moves nothing, when the
    /// counts would add up to more than max_size().
    MINTOW_DETAIL_MODE_TAG void splice(const_iterator pos, CTypedList& other, const_iterator first,
                                       const_iterator last) {
        CheckPosition(pos, "splice");
        other.CheckPosition(first, "splice");
        other.CheckPosition(last, "splice");
        if (first == last || (&other == this && pos == first)) {
            return; // nothing to move, or (the position in the range) nothing to do
        }
        CListItem* lastMoved = last.node_ != nullptr ? last.node_->prev : other.tail;
        std::int32_t moved = 0;
        if (&other != this || MINTOW_ASSERTIONS) {
            for (CListItem* node = first.node_; node != last.node_; node = node->next) {
                MINTOW_CHECK(node != nullptr, CTypedList, "splice", "range not ordered", 0, 0);
                MINTOW_CHECK(&other != this || node != pos.node_, CTypedList, "splice",
                             "position inside the range spliced", 0, 0);
                ++moved;
            }
        }
        if (&other != this) {
            RequireRoom(count, static_cast<size_type>(moved), "splice");
        }
        Relink(other, first.node_, lastMoved, moved, pos.node_);
    }
    /// As splice(pos, other, first, last).
    MINTOW_DETAIL_MODE_TAG void splice(const_iterator pos, CTypedList&& other, const_iterator first,
                                       const_iterator last) {
        splice(pos, other, first, last);
    }

    /// Merges `other` (another sorted list; itself: nothing happens) into this sorted list by
    /// relinking, ordered by <: stable, this list's items before other's equal ones. other is
    /// left empty. Throws std::bad_alloc, and moves nothing, when the counts add up to more than
    /// max_size(); if < throws, the nodes moved so far stay in this list.
    MINTOW_DETAIL_MODE_TAG void merge(CTypedList& other) { merge(other, std::less<T>()); }
    /// As merge(other).
    MINTOW_DETAIL_MODE_TAG void merge(CTypedList&& other) { merge(other); }
    /// Merges `other` into this list, both sorted by `comp`, as merge(other).
    template <class Compare>
    MINTOW_DETAIL_MODE_TAG void merge(CTypedList& other, Compare comp) {
        if (&other == this) {
            return;
        }
        RequireRoom(count, other.size(), "merge");
        CListItem* at = header;
        while (other.header != nullptr) {
            CListItem* next = other.header;
            while (at != nullptr && !comp(*Payload<const T>(next), *Payload<const T>(at))) {
                at = at->next;
            }
            Relink(other, next, next, 1, at);
        }
    }
    /// As merge(other, comp).
    template <class Compare>
    MINTOW_DETAIL_MODE_TAG void merge(CTypedList&& other, Compare comp) {
        merge(other, comp);
    }

    /// Removes every item equal to `item` (T's ==) and returns how many: the base's RemoveItem
    /// for each. `item` may be an item of this list. (Before C++20 std::list's returns void.)
    MINTOW_DETAIL_MODE_TAG size_type remove(const T& item) {
        const T held = item;
        return remove_if([&held](const T& candidate) { return candidate == held; });
    }
    /// Removes every item for which `pred` holds and returns how many.
    template <class Predicate>
    MINTOW_DETAIL_MODE_TAG size_type remove_if(Predicate pred) {
        size_type removed = 0;
        for (CListItem* node = header; node != nullptr;) {
            CListItem* following = node->next;
            if (pred(*Payload<const T>(node))) {
                CBaseList::RemoveItem(node);
                ++removed;
            }
            node = following;
        }
        return removed;
    }

    /// Reverses the order of the nodes. O(count); allocates nothing.
    MINTOW_DETAIL_MODE_TAG void reverse() noexcept {
        for (CListItem* node = header; node != nullptr; node = node->prev) {
            std::swap(node->prev, node->next);
        }
        std::swap(header, tail);
    }

    /// Removes every item equal (T's ==) to the one kept before it, leaving the first of each
    /// run of equal items, and returns how many it removed.
    MINTOW_DETAIL_MODE_TAG size_type unique() { return unique(std::equal_to<T>()); }
    /// Removes every item for which pred(kept, item) holds, kept being the last item kept before
    /// it, and returns how many it removed.
    template <class BinaryPredicate>
    MINTOW_DETAIL_MODE_TAG size_type unique(BinaryPredicate pred) {
        size_type removed = 0;
        if (header == nullptr) {
            return removed;
        }
        CListItem* kept = header;
        for (CListItem* node = kept->next; node != nullptr;) {
            CListItem* following = node->next;
            if (pred(*Payload<const T>(kept), *Payload<const T>(node))) {
                CBaseList::RemoveItem(node);
                ++removed;
            } else {
                kept = node;
            }
            node = following;
        }
        return removed;
    }

    /// Sorts the items by <, stably, by relinking the nodes (a bottom-up merge sort):
    /// O(count log count) comparisons, no allocation. If < throws, every node is still in the
    /// list, in an unspecified order.
    MINTOW_DETAIL_MODE_TAG void sort() { sort(std::less<T>()); }
    /// Sorts the items by `comp`, as sort().
    template <class Compare>
    MINTOW_DETAIL_MODE_TAG void sort(Compare comp) {
        if (count < 2) {
            return;
        }
        Sorting state(*this);
        while (state.rest != nullptr) {
            state.carry = state.rest;
            state.rest = state.rest->next;
            state.carry->next = nullptr;
            // Through the pointer: a free run always comes before the end (see Sorting::runs).
            CListItem** run = state.runs.data();
            for (; *run != nullptr; ++run) {
                // The run in place holds the earlier items: it goes first, for stability.
                state.carry = state.Merge(*run, state.carry, comp);
            }
            *run = state.carry;
            state.carry = nullptr;
        }
        for (CListItem*& run : state.runs) {
            if (run != nullptr) {
                state.carry = state.Merge(run, state.carry, comp);
            }
        }
        state.Finish();
    }

    /// @}

    /// \name Base operations
    /// The base's calls in typed form.
    /// @{

    /// The number of items, as the base's GetCount; also on a const list. Inline, O(1).
    MINTOW_DETAIL_MODE_TAG std::int32_t GetCount() const noexcept { return count; }
    /// The first node, or null when the list is empty, as the base's GetHeader; also on a const
    /// list, where the node serves for walking and for the const accessors below. Inline, O(1).
    MINTOW_DETAIL_MODE_TAG CListItem* GetHeader() const noexcept { return header; }
    /// The last node, or null when the list is empty, as the base's GetTail; also on a const
    /// list. Inline, O(1).
    MINTOW_DETAIL_MODE_TAG CListItem* GetTail() const noexcept { return tail; }

    /// Appends a node holding a copy of `item` and returns it: the base's AddItem, two
    /// allocations. On std::bad_alloc nothing changed. `item` may be an item of this list.
    MINTOW_DETAIL_MODE_TAG CListItem* AddItem(const T& item) {
        return CBaseList::AddItem(std::addressof(item));
    }
    /// Makes a node holding a copy of `item` the first node and returns it: the base's
    /// InsertHeaderItem, two allocations.
    MINTOW_DETAIL_MODE_TAG CListItem* InsertHeaderItem(const T& item) {
        return CBaseList::InsertHeaderItem(std::addressof(item));
    }
    /// Links a node holding a copy of `item` just before `node` and returns it: the base's
    /// InsertItemBefore, two allocations.
    MINTOW_DETAIL_MODE_TAG CListItem* InsertItemBefore(CListItem* node, const T& item) {
        return CBaseList::InsertItemBefore(node, std::addressof(item));
    }
    /// Links a node holding a copy of `item` just after `node` and returns it: the base's
    /// InsertItemAfter, two allocations.
    MINTOW_DETAIL_MODE_TAG CListItem* InsertItemAfter(CListItem* node, const T& item) {
        return CBaseList::InsertItemAfter(node, std::addressof(item));
    }

    /// Overwrites the item of `node` with a copy of `item` and returns `node`, as the base's
    /// ReplaceItemData. Inline, O(1). `item` may be an item of this list.
    MINTOW_DETAIL_MODE_TAG CListItem* ReplaceItemData(CListItem* node, const T& item) {
        std::memmove(node->data, std::addressof(item), sizeof(T));
        return node;
    }
    /// The item of `node` in place, as the base's GetItemData. Inline, O(1).
    MINTOW_DETAIL_MODE_TAG T* GetItemData(CListItem* node) { return Payload<T>(node); }
    /// The read-only item of `node` in place.
    MINTOW_DETAIL_MODE_TAG const T* GetItemData(CListItem* node) const {
        return Payload<const T>(node);
    }
    /// Copies the item of `node` into `item`, as the base's GetItemData. Inline, O(1).
    MINTOW_DETAIL_MODE_TAG void GetItemData(CListItem* node, T& item) const {
        std::memmove(static_cast<void*>(std::addressof(item)), node->data, sizeof(T));
    }

    /// @}

private:
    template <class, class>
    friend class Mintow::detail::ListIterator;
    using Common = Mintow::detail::TypedCommon<CTypedList, CBaseList, T, iterator, const_iterator>;
    friend Common;
    using Common::CheckNotEmpty;
    using Common::RequireRoom;
    template <class It>
    using IteratorValues = typename Common::template IteratorValues<It>;
    using CopyValues = typename Common::CopyValues;

    MINTOW_DETAIL_MODE_TAG iterator BeginPosition() const noexcept {
        return iterator(this, header);
    }
    MINTOW_DETAIL_MODE_TAG iterator EndPosition() const noexcept { return iterator(this, nullptr); }

    template <class Item>
    MINTOW_DETAIL_MODE_TAG static Item* Payload(const CListItem* node) noexcept {
        return static_cast<Item*>(node->data);
    }
    MINTOW_DETAIL_MODE_TAG static CListItem* Next(const CListItem* node) noexcept {
        return node->next;
    }
    MINTOW_DETAIL_MODE_TAG static CListItem* Prev(const CListItem* node) noexcept {
        return node->prev;
    }
    MINTOW_DETAIL_MODE_TAG static CListItem* Tail(const CTypedList* list) noexcept {
        return list->tail;
    }

    MINTOW_DETAIL_MODE_TAG void Exchange(CTypedList& other) noexcept {
        std::swap(header, other.header);
        std::swap(tail, other.tail);
        std::swap(count, other.count);
    }

    // The checked mode's line for front, back, pop_front and pop_back on an empty list.
    MINTOW_DETAIL_MODE_TAG static const char* EmptyMessage() noexcept {
        return "called on an empty list (count %1)";
    }
    // erase and erase_if (C++20), which TypedCommon gives.
    template <class Predicate>
    MINTOW_DETAIL_MODE_TAG size_type RemoveMatching(Predicate pred) {
        return remove_if(pred);
    }
    // pos is end() of this list or at a node of it.
    MINTOW_DETAIL_MODE_TAG void CheckPosition(const_iterator pos, const char* call) const noexcept {
        MINTOW_CHECK(pos.node_ != nullptr ? HoldsNode(pos.node_) : pos.list_ == this, CTypedList,
                     call, "iterator not of this list (count %1)", count, 0);
        static_cast<void>(pos);
        static_cast<void>(call);
    }
    // pos is at a node of this list, not end().
    MINTOW_DETAIL_MODE_TAG void CheckNode(const_iterator pos, const char* call) const noexcept {
        MINTOW_CHECK(pos.node_ != nullptr, CTypedList, call, "end() given (count %1)", count, 0);
        CheckPosition(pos, call);
    }
    // Whether `node` is linked in this list: at once for the ends, else by a walk towards the
    // header of at most count steps. For the checked mode only.
    MINTOW_DETAIL_MODE_TAG bool HoldsNode(const CListItem* node) const noexcept {
        if (node == header || node == tail) {
            return true;
        }
        const CListItem* at = node;
        for (std::int32_t steps = 0; at != nullptr && steps < count; ++steps) {
            if (at == header) {
                return true;
            }
            at = at->prev;
        }
        return false;
    }

    MINTOW_DETAIL_MODE_TAG CListItem* InsertBefore(CListItem* node, const T& item) {
        return node != nullptr ? CBaseList::InsertItemBefore(node, std::addressof(item))
                               : CBaseList::AddItem(std::addressof(item));
    }

    // Every path that makes several nodes makes them here, fed by a value adapter of TypedCommon (a
    // range, n copies): the items of `values` appended, each into a node of its own. The
    // counted paths have checked the count.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void Append(Values values) {
        while (!values.Done()) {
            push_back(values.Next());
        }
    }

    // Inserts the items of `values` before `pos`, for `call`, and returns an iterator at the
    // first: every node is made, in a list of its own, before any is linked in.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG iterator InsertValues(const_iterator pos, Values values,
                                                 const char* call) {
        CheckPosition(pos, call);
        CTypedList made;
        made.Append(std::move(values));
        RequireRoom(count, made.size(), call);
        return LinkBefore(pos.node_, made);
    }

    // Makes the items those of `values`, reusing this list's nodes as copy assignment does: an
    // adapter that can be read twice is looked through first, past the items that overwrite
    // the nodes, and only the nodes missing are made, before anything changes; a single-pass
    // adapter's items go into new nodes, and then this list's old nodes are released.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void AssignValues(Values values, const char*) {
        AssignValues(std::move(values), std::integral_constant<bool, Values::kMultiPass>());
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void AssignValues(Values values, std::true_type) {
        Values rest = values;
        CListItem* surplus = header;
        for (; surplus != nullptr && !rest.Done(); surplus = surplus->next) {
            rest.Skip();
        }
        CTypedList missing;
        missing.Append(rest);
        for (CListItem* node = header; node != surplus; node = node->next) {
            const T item = values.Next();
            std::memcpy(node->data, std::addressof(item), sizeof(T));
        }
        ReleaseTailAndAppend(surplus, missing);
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void AssignValues(Values values, std::false_type) {
        CTypedList copy;
        copy.Append(std::move(values));
        Exchange(copy); // copy's destructor releases the old nodes
    }

    // Unlinks the nodes from `first` to `last` (inclusive; `moved` of them) from `from`, which
    // may be this list, and links them before `pos` (null: at the end). Allocates nothing.
    MINTOW_DETAIL_MODE_TAG void Relink(CTypedList& from, CListItem* first, CListItem* last,
                                       std::int32_t moved, CListItem* pos) noexcept {
        (first->prev != nullptr ? first->prev->next : from.header) = last->next;
        (last->next != nullptr ? last->next->prev : from.tail) = first->prev;
        from.count -= moved;
        CListItem* before = pos != nullptr ? pos->prev : tail;
        first->prev = before;
        last->next = pos;
        (before != nullptr ? before->next : header) = first;
        (pos != nullptr ? pos->prev : tail) = last;
        count += moved;
    }
    // Moves every node of `made` before `pos` and returns an iterator at the first of them, or
    // at pos when made is empty. The caller has checked the count.
    MINTOW_DETAIL_MODE_TAG iterator LinkBefore(CListItem* pos, CTypedList& made) noexcept {
        CListItem* first = made.header;
        if (first == nullptr) {
            return iterator(this, pos);
        }
        Relink(made, first, made.tail, made.count, pos);
        return iterator(this, first);
    }
    // Releases this list's nodes from `surplus` to the tail and appends the nodes of `missing`:
    // the last steps of an assignment, which allocate nothing.
    MINTOW_DETAIL_MODE_TAG void ReleaseTailAndAppend(CListItem* surplus,
                                                     CTypedList& missing) noexcept {
        while (surplus != nullptr) {
            CListItem* following = surplus->next;
            CBaseList::RemoveItem(surplus);
            surplus = following;
        }
        LinkBefore(nullptr, missing);
    }

    MINTOW_DETAIL_MODE_TAG void Resize(size_type n, const T& item) {
        if (n > size()) {
            RequireRoom(0, n, "resize");
            CTypedList missing;
            missing.Append(CopyValues(n - size(), item));
            LinkBefore(nullptr, missing);
            return;
        }
        while (size() > n) {
            CBaseList::RemoveTail();
        }
    }

    // The state of a sort: nodes not yet taken, a run being carried, the sorted runs (run i holds
    // 2^i nodes or none, earlier items in higher runs) and a merge in progress, every one a chain
    // along `next` ending in null. If a comparison throws, the destructor links every chain back
    // into the list.
    struct Sorting {
        // The list stays without ends, its nodes in the chains, until Finish.
        MINTOW_DETAIL_MODE_TAG explicit Sorting(CTypedList& sorted) noexcept
            : list(sorted), rest(sorted.header) {
            sorted.header = nullptr;
            sorted.tail = nullptr;
        }
        Sorting(const Sorting&) = delete;
        Sorting& operator=(const Sorting&) = delete;

        MINTOW_DETAIL_MODE_TAG ~Sorting() {
            if (list.header != nullptr) {
                return; // finished
            }
            CListItem* all = nullptr;
            Join(all, merged);
            Join(all, left);
            Join(all, right);
            Join(all, carry);
            for (CListItem* run : runs) {
                Join(all, run);
            }
            Join(all, rest);
            Relink(all);
        }

        // Merges chains a (earlier items) and b, taking a's node when neither is less.
        template <class Compare>
        MINTOW_DETAIL_MODE_TAG CListItem* Merge(CListItem*& a, CListItem*& b, Compare& comp) {
            left = a;
            right = b;
            a = nullptr;
            b = nullptr;
            merged = nullptr;
            CListItem** end = &merged;
            while (left != nullptr && right != nullptr) {
                CListItem*& from =
                    comp(*Payload<const T>(right), *Payload<const T>(left)) ? right : left;
                CListItem* taken = from;
                from = taken->next;
                taken->next = nullptr;
                *end = taken;
                end = &taken->next;
            }
            *end = left != nullptr ? left : right;
            left = nullptr;
            right = nullptr;
            CListItem* result = merged;
            merged = nullptr;
            return result;
        }

        MINTOW_DETAIL_MODE_TAG void Finish() noexcept {
            CListItem* all = carry;
            carry = nullptr;
            Relink(all);
        }

        // Appends chain `chain` to chain `all`.
        MINTOW_DETAIL_MODE_TAG static void Join(CListItem*& all, CListItem* chain) noexcept {
            CListItem** end = &all;
            while (*end != nullptr) {
                end = &(*end)->next;
            }
            *end = chain;
        }

        // Makes the chain the list's nodes, in order, setting the prev links and the ends.
        MINTOW_DETAIL_MODE_TAG void Relink(CListItem* all) noexcept {
            CListItem* before = nullptr;
            for (CListItem* node = all; node != nullptr; node = node->next) {
                node->prev = before;
                before = node;
            }
            list.header = all;
            list.tail = before;
        }

        CTypedList& list;
        CListItem* rest;
        CListItem* carry = nullptr;
        // Run i holds 2^i nodes: a count, an int32_t, fills at most the first 31, so the carry
        // always finds a free run.
        static constexpr std::size_t kRunCount = 32;
        std::array<CListItem*, kRunCount> runs{};
        CListItem* left = nullptr;
        CListItem* right = nullptr;
        CListItem* merged = nullptr;
    };

public:
    // At the end of the class: a preprocessor line between the members keeps clang-format from
    // joining the short ones that follow it.
    /// \name Construction from a range, and prepend_range
    /// @{
#if MINTOW_DETAIL_RANGES && defined(MINTOW_DETAIL_FROM_RANGE_T)
    /// A list holding copies of the items of `range` (any input range whose items convert to
    /// T) in order, as CTypedList(first, last) with the range's begin and end. C++23 only (with
    /// the standard library's std::from_range_t).
    template <Mintow::detail::CompatibleRange<T> R>
    MINTOW_DETAIL_MODE_TAG CTypedList(MINTOW_DETAIL_FROM_RANGE_T, R&& range) : CTypedList() {
        Append(Common::ValuesOf(range));
    }
#endif
#if MINTOW_DETAIL_RANGES
    /// Inserts copies of the items of `range` before the first item, as insert_range(begin(),
    /// range): the nodes are all made before any is linked in, and on std::bad_alloc nothing
    /// changed. C++20 only (with the standard library's range concepts).
    template <Mintow::detail::CompatibleRange<T> R>
    MINTOW_DETAIL_MODE_TAG void prepend_range(R&& range) {
        InsertValues(Common::begin(), Common::ValuesOf(range), "prepend_range");
    }
#endif
    /// @}

    // MINTOW_SHARED_MEMBERS: the reference lists here the public members of TypedCommon.
};
MINTOW_DETAIL_CONTAINER_END

#if defined(__cpp_deduction_guides) && __cpp_deduction_guides >= 201703L
/// A list deduced from an iterator range holds the range's value type.
template <class InputIt, class = Mintow::detail::RequireInputIterator<InputIt>>
CTypedList(InputIt, InputIt) -> CTypedList<typename std::iterator_traits<InputIt>::value_type>;
#endif

#if MINTOW_DETAIL_RANGES && defined(MINTOW_DETAIL_FROM_RANGE_T)
/// A list deduced from a range, CTypedList(std::from_range, r), holds the range's value type.
/// C++23 only (with the standard library's std::from_range_t).
template <std::ranges::input_range R>
CTypedList(MINTOW_DETAIL_FROM_RANGE_T, R&&) -> CTypedList<std::ranges::range_value_t<R>>;
#endif

#endif
#endif
