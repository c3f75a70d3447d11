// SPDX-License-Identifier: MIT
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201103L
#error "Mintow needs C++11 or later"
#else // the rest of the header: an older mode gets the one line above, nothing after it
#ifndef MINTOW_TYPEDARRAY_H
#define MINTOW_TYPEDARRAY_H

#include <Mintow/Assertions.h>
#include <Mintow/BaseArray.h>
#include <Mintow/TypedCommon.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

/// A CBaseArray of items of type T: the typed array every client would otherwise derive by hand,
/// with the surface of a standard sequence container (std::vector's, within the limits below).
///
/// Header-only: nothing here is exported from the module. The typed calls give the base's results,
/// refusals and out-of-memory states (see BaseArray.h) and hide the base's void* forms on purpose;
/// code that names the base (`array.CBaseArray::SetData(...)`) still reaches them.
///
/// Inline and out of line: what touches items without allocating (reading, overwriting within
/// the count, appending or inserting within the capacity, removing) runs here with sizeof(T)
/// known at compile time; it leaves exactly the bytes the base would, free slots zero included.
/// Every allocation is the module's (SetSize, SetData, the base's copy operations), so every
/// out-of-memory state is the base's own. Every call below that may throw std::bad_alloc and
/// does not say otherwise changes nothing when it does; slots cut off read as zero.
///
/// Two growth policies, side by side:
/// - AddItem, InsertItemAt, SetAt, ReplaceItemAt, SetSize and resize() grow as the base does: a
///   request beyond the capacity takes a block of exactly the needed count + GROWTH_SLACK slots,
///   so n appends one at a time copy O(n^2) bytes in all.
/// - push_back, emplace_back, insert and emplace grow geometrically: an array of capacity c that
///   needs n slots grows to max(n, 2c, c + GROWTH_SLACK + 1), so a full array taking one more
///   item grows to max(2c, c + 11) slots (11 for an empty one), and n push_backs cost O(n) in
///   all. The doubling is clamped to the largest block that a 32-bit byte count allows; beyond
///   that, growth fails as the base fails. reserve(n) takes max(n, c + 11) slots.
/// Every growth goes through the base's SetSize, which zeroes the new block's free slots: that
/// cost is the contract's own (free slots are always zero).
///
/// Counts: size_type is std::size_t, so loops over `i < size()` with a std::size_t index need no
/// cast (operator[] takes any integer type); the count itself stays a signed 32-bit value as in
/// the base, and max_size() is INT32_MAX / sizeof(T). A request for more items or bytes than a
/// signed 32-bit integer holds throws std::bad_alloc with what() "bad allocation", exactly as
/// the module fails exhausted memory (std::vector would throw std::length_error), and changes
/// nothing. at() throws std::out_of_range, as std::vector's does; the module itself throws only
/// std::bad_alloc. A client compiled without exceptions gets one line on stderr and an abort for
/// either of these two instead (see TypedCommon.h), and std::terminate when the module runs out
/// of memory.
///
/// T must be trivially copyable: items are copied as raw bytes and no destructor ever runs on
/// them; new items read as zero bytes (value-initialised items are zero bytes only for types
/// whose zero is all zero bits, as for every scalar and aggregate of scalars).
/// Every slot is aligned for T: the block comes from the global operator new, and slot offsets
/// are multiples of sizeof(T), hence of alignof(T).
///
/// Invalidation: pointers, references and iterators into the array stay valid until the block is
/// replaced (growth beyond the capacity; CloneFrom or assignment into a smaller capacity; SetData;
/// shrink_to_fit; assign beyond the capacity) or released (RemoveAll, destruction, being
/// assigned by a move). An insertion or a removal at index i moves the items from i on, so what
/// pointed at them then points at other items; end() moves with every change of the count.
/// After a move or swap, pointers stay valid but point into the array that now holds the block.
///
/// Copies: the copy constructor takes a block of exactly the source's count (no free slot,
/// whatever the source's capacity; a source without items gives a copy without a block), one
/// allocation and one byte copy of the items. Assignment is the base's: this array's block stays
/// when it holds the source's items, else a block of the source's count + GROWTH_SLACK is taken
/// before the old one goes. Moves and swaps hand the block over: they allocate nothing and
/// cannot throw.
///
/// Checked mode (see Assertions.h): with MINTOW_ASSERTIONS on, every call whose precondition the
/// caller keeps (an index or an iterator in range, a non-empty array, an ordered range) tests it
/// and stops the program with a one-line message when it does not hold.
///
/// The iterator accessors (begin, end, cbegin, cend, rbegin, rend, crbegin, crend), the
/// comparisons, swap, C++20's erase and erase_if and C++23's range members (append_range,
/// insert_range, assign_range; with the standard library's range concepts) come from the
/// internal base Mintow::detail::TypedCommon, which CTypedList<T> shares; it holds no data.
/// Every construction, assignment and insertion of several items takes one path, fed by what
/// yields the items (a range, n copies of a value, n zero items), so that the range members and
/// their iterator-pair siblings grow, fail and zero alike.
///
/// A class derived from CTypedArray<T> reaches the base's fields as CBaseArray::data and
/// CBaseArray::capacity: data() and capacity() are member functions here.
MINTOW_DETAIL_CONTAINER_BEGIN
template <class T>
class MINTOW_DETAIL_EMPTY_BASES CTypedArray
    : public CBaseArray,
      public Mintow::detail::TypedCommon<CTypedArray<T>, CBaseArray, T, T*, const T*> {
public:
    /// \name Member types
    /// @{

    /// The item type.
    using value_type = T;
    /// Sizes and unsigned indices; every actual count fits a signed 32-bit integer.
    using size_type = std::size_t;
    /// Distances between iterators.
    using difference_type = std::ptrdiff_t;
    /// An item in place.
    using reference = T&;
    /// A read-only item in place.
    using const_reference = const T&;
    /// A raw pointer to an item.
    using pointer = T*;
    /// A raw pointer to a read-only item.
    using const_pointer = const T*;
    /// A raw pointer: the array is contiguous.
    using iterator = T*;
    /// A raw pointer to read-only items.
    using const_iterator = const T*;
    /// Walks the items from the last to the first.
    using reverse_iterator = std::reverse_iterator<iterator>;
    /// Walks the read-only items from the last to the first.
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    /// @}

    /// \name Construction and assignment
    /// @{

    /// An empty array with no block, as the base's constructor. Allocates nothing.
    MINTOW_DETAIL_MODE_TAG CTypedArray() noexcept : CBaseArray() {}

    /// An array of n zero items (value-initialised, for the types above) in one block of
    /// max(n, GROWTH_SLACK + 1) slots (the base's least growth); no block for n == 0.
    MINTOW_DETAIL_MODE_TAG explicit CTypedArray(size_type n) {
        Construct(ZeroValues(n), "CTypedArray");
    }

    /// An array of n copies of `value`, in one block as CTypedArray(n) takes.
    MINTOW_DETAIL_MODE_TAG CTypedArray(size_type n, const T& value) {
        Construct(CopyValues(n, value), "CTypedArray");
    }

    /// An array holding copies of `items` in order, in a block of exactly that many slots (the
    /// base's SetData); no block for an empty list. One allocation, one byte copy.
    MINTOW_DETAIL_MODE_TAG CTypedArray(std::initializer_list<T> items) {
        Construct(IteratorValues<const T*>(items.begin(), items.end()), "CTypedArray");
    }

    /// An array holding copies of the items from `first` to `last`. A contiguous range of T (a
    /// pointer range, std::vector<T>'s iterators, or any contiguous iterator under C++20) takes a
    /// block of exactly its count and one byte copy (the base's SetData); another forward range is
    /// measured, takes one block of max(n, GROWTH_SLACK + 1) slots and is stored item by item
    /// inline; a single-pass range grows as push_back does. std::bad_alloc propagates, and what was
    /// taken is released.
    template <class InputIt, class = Mintow::detail::RequireInputIterator<InputIt>>
    MINTOW_DETAIL_MODE_TAG CTypedArray(InputIt first, InputIt last) {
        Construct(IteratorValues<InputIt>(first, last), "CTypedArray");
    }

    /// A deep copy of other's items in a block of exactly other.size() slots, through the base's
    /// SetData: one allocation and one byte copy, whatever other's capacity; a copy of an array
    /// without items has no block. Throws std::bad_alloc when the block cannot be had.
    MINTOW_DETAIL_MODE_TAG CTypedArray(const CTypedArray& other) : CBaseArray(), Common() {
        if (other.count > 0) {
            SetData(other.Items(), other.count);
        }
    }

    /// Takes over other's block, capacity and items; other is left empty without a block, ready
    /// for use. Allocates nothing.
    MINTOW_DETAIL_MODE_TAG CTypedArray(CTypedArray&& other) noexcept : CBaseArray() {
        Exchange(other);
    }

    /// Makes this array a deep copy of other: the base's assignment, which on std::bad_alloc
    /// leaves this array as it was. Only an array of the same T is accepted.
    CTypedArray& operator=(const CTypedArray& other) = default;

    /// Releases this array's block and takes over other's; other is left empty without a block,
    /// ready for use. Allocates nothing. Moving an array into itself changes nothing.
    MINTOW_DETAIL_MODE_TAG CTypedArray& operator=(CTypedArray&& other) noexcept {
        Common::TakeOver(other);
        return *this;
    }

    /// Makes the items a copy of `items`, as assign(items).
    MINTOW_DETAIL_MODE_TAG CTypedArray& operator=(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
        return *this;
    }

    /// Releases the block (the base's destructor).
    ~CTypedArray() override = default;

    /// Makes the items n copies of `value`. Within the capacity the block stays and the slots
    /// cut off are zeroed; beyond it a new block of max(n, GROWTH_SLACK + 1) slots is taken
    /// before the old one goes. On std::bad_alloc nothing changed. `value` may be an item of
    /// this array.
    MINTOW_DETAIL_MODE_TAG void assign(size_type n, const T& value) {
        AssignValues(CopyValues(n, value), "assign");
    }

    /// Makes the items copies of those from `first` to `last` (items of this array only through
    /// a contiguous range). Within the capacity the block stays, the items are overwritten
    /// (one byte copy for a contiguous range) and the slots cut off are zeroed; beyond it a new
    /// array is built as the range constructor builds it and takes this one's place. On
    /// std::bad_alloc nothing changed.
    template <class InputIt, class = Mintow::detail::RequireInputIterator<InputIt>>
    MINTOW_DETAIL_MODE_TAG void assign(InputIt first, InputIt last) {
        AssignValues(IteratorValues<InputIt>(first, last), "assign");
    }

    /// Makes the items copies of `items`, as assign(items.begin(), items.end()).
    MINTOW_DETAIL_MODE_TAG void assign(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
    }
    /// @}

    /// \name Capacity
    /// @{

    /// The number of items, as GetCount. O(1).
    MINTOW_DETAIL_MODE_TAG size_type size() const noexcept { return static_cast<size_type>(count); }
    /// Whether the array holds no items. O(1).
    MINTOW_DETAIL_MODE_TAG bool empty() const noexcept { return count == 0; }
    /// The most items an array can hold: INT32_MAX bytes of items. The base's linear growth
    /// (resize, AddItem, SetAt, InsertItemAt) takes GROWTH_SLACK slots beyond the count, and a
    /// full array's push_back at least as many, so they stop short of it; the constructors,
    /// assign, reserve and the range and fill insertions reach it.
    MINTOW_DETAIL_MODE_TAG size_type max_size() const noexcept {
        return static_cast<size_type>(Mintow::detail::kMaxCount) / sizeof(T);
    }
    /// The number of slots in the block, items and free slots together. O(1).
    MINTOW_DETAIL_MODE_TAG size_type capacity() const noexcept {
        return static_cast<size_type>(CBaseArray::capacity);
    }
    /// Makes the capacity at least n through the module's growth, taking one block, and leaves
    /// the items as they are; a capacity of n or more already changes nothing (the block is
    /// never released or shrunk). It grows as the base does (the growth rule above).
    /// Invalidates every pointer when it grows. On std::bad_alloc nothing changed.
    MINTOW_DETAIL_MODE_TAG void reserve(size_type n) {
        if (n > capacity()) {
            GrowLinearly(RequireRoom(0, n, "reserve"));
        }
    }
    /// Makes the capacity the count: a block of exactly size() slots takes the place of a
    /// larger one (the base's SetData, into a new array first, so that on std::bad_alloc nothing
    /// changed); an array without items gives its block up. Invalidates every pointer when the
    /// block is replaced. Unlike std::vector's, binding: the capacity is the count afterwards.
    MINTOW_DETAIL_MODE_TAG void shrink_to_fit() {
        if (count == CBaseArray::capacity && count > 0) {
            return;
        }
        if (count == 0) {
            RemoveAll();
            return;
        }
        CTypedArray exact(*this);
        Exchange(exact);
    }
    /// Sets the count to n, as the base's SetSize: new items read as zero, items cut off are
    /// zeroed, and the block is kept when shrinking. Growth beyond the capacity takes a block of
    /// exactly n + GROWTH_SLACK slots (linear growth), invalidating every pointer. O(n) at most.
    /// On std::bad_alloc nothing changed.
    MINTOW_DETAIL_MODE_TAG void resize(size_type n) {
        CBaseArray::SetSize(RequireRoom(0, n, "resize"));
    }
    /// Sets the count to n as resize(n) does, the new items being copies of `value` (which may
    /// be an item of this array). On std::bad_alloc nothing changed.
    MINTOW_DETAIL_MODE_TAG void resize(size_type n, const T& value) {
        const T item = value;
        const std::int32_t old = count;
        CBaseArray::SetSize(RequireRoom(0, n, "resize"));
        if (count > old) {
            Fill(Items() + old, Items() + count, item);
        }
    }
    /// @}

    /// \name Element access
    /// @{

    /// The block as T items, or null while the array holds none, as GetData. O(1).
    MINTOW_DETAIL_MODE_TAG T* data() noexcept { return Items(); }
    /// The block as read-only T items, or null while the array holds none.
    MINTOW_DETAIL_MODE_TAG const T* data() const noexcept { return Items(); }

    /// The item at `index`, unchecked: the caller keeps 0 <= index < size(). GetItemDataAddress
    /// is the checked form. O(1). The index may be of any integer type, so that a loop over a
    /// std::size_t up to size() and one over a std::int32_t up to GetCount() both compile
    /// without a conversion warning.
    template <class Index, class = typename std::enable_if<std::is_integral<Index>::value>::type>
    MINTOW_DETAIL_MODE_TAG T& operator[](Index index) {
        CheckIndex(index, "operator[]");
        return Items()[index];
    }
    /// The read-only item at `index`, unchecked: the caller keeps 0 <= index < size().
    template <class Index, class = typename std::enable_if<std::is_integral<Index>::value>::type>
    MINTOW_DETAIL_MODE_TAG const T& operator[](Index index) const {
        CheckIndex(index, "operator[]");
        return Items()[index];
    }
    /// The item at `index`, checked: throws std::out_of_range when index >= size(), as
    /// std::vector's at does; without exceptions, prints the index and the size and aborts.
    /// O(1).
    MINTOW_DETAIL_MODE_TAG T& at(size_type index) {
        if (index >= size()) {
            ThrowOutOfRange(index, size());
        }
        return Items()[index];
    }
    /// The read-only item at `index`, checked as at() is.
    MINTOW_DETAIL_MODE_TAG const T& at(size_type index) const {
        if (index >= size()) {
            ThrowOutOfRange(index, size());
        }
        return Items()[index];
    }
    /// The first item, unchecked: the caller keeps the array non-empty. O(1).
    MINTOW_DETAIL_MODE_TAG T& front() {
        CheckNotEmpty("front");
        return Items()[0];
    }
    /// The first read-only item, unchecked: the caller keeps the array non-empty.
    MINTOW_DETAIL_MODE_TAG const T& front() const {
        CheckNotEmpty("front");
        return Items()[0];
    }
    /// The last item, unchecked: the caller keeps the array non-empty. O(1).
    MINTOW_DETAIL_MODE_TAG T& back() {
        CheckNotEmpty("back");
        return Items()[count - 1];
    }
    /// The last read-only item, unchecked: the caller keeps the array non-empty.
    MINTOW_DETAIL_MODE_TAG const T& back() const {
        CheckNotEmpty("back");
        return Items()[count - 1];
    }
    /// @}

    /// \name Modifiers
    /// @{

    /// Appends a copy of `item`. Inline in O(1) while a slot is free: one store of sizeof(T)
    /// bytes and the count written once. A full array first grows geometrically (the growth
    /// rule above), so n push_backs cost O(n) in all. Growth invalidates every pointer. On
    /// std::bad_alloc nothing changed. `item` may be an item of this array: the value it had at the
    /// call is stored.
    MINTOW_DETAIL_MODE_TAG void push_back(const T& item) { Append(item, "push_back"); }
    /// Appends an item made from `args` (T's constructor, or braces for an aggregate) and
    /// returns it, as push_back of that item does.
    template <class... Args>
    MINTOW_DETAIL_MODE_TAG T& emplace_back(Args&&... args) {
        // Append's paths, each making an item of its own: an item whose address went to the
        // out-of-line growth would have to be kept in memory on the inline path too.
        const std::int32_t n = count;
        T* const block = Items();
        if (MINTOW_DETAIL_LIKELY(n < CBaseArray::capacity)) {
            PlaceInFreeSlot(block + n, Mintow::detail::MakeItem<T>(std::forward<Args>(args)...));
        } else {
            GrowAndStore(Mintow::detail::MakeItem<T>(std::forward<Args>(args)...), "emplace_back");
        }
        count = n + 1;
        return Items()[n];
    }
    /// Removes the last item, zeroing its slot, as RemoveAt(GetCount() - 1). The caller keeps
    /// the array non-empty, as for std::vector; an empty array is left as it is, except in the
    /// checked mode, which stops there. Inline, O(1); keeps the block; allocates nothing.
    MINTOW_DETAIL_MODE_TAG void pop_back() {
        CheckNotEmpty("pop_back");
        if (count > 0) {
            RemoveRange(count - 1, 1);
        }
    }
    /// Inserts a copy of `item` before `pos` (begin() to end()) and returns an iterator at the
    /// new item. Inline in O(end() - pos) while a slot is free; a full array first grows
    /// geometrically as push_back does, invalidating every pointer. Otherwise invalidates what
    /// points at `pos` and after. On std::bad_alloc nothing changed. `item` may be an item of
    /// this array: the value it had at the call is stored.
    MINTOW_DETAIL_MODE_TAG iterator insert(const_iterator pos, const T& item) {
        if (pos == EndPosition()) {
            // At the end nothing moves: push_back's paths, without a byte move of no bytes,
            // which the compiler cannot drop for a count it does not know. end() is tested as
            // a pointer, which the compiler sees is the end() the caller made, where an index
            // taken from it would be computed and compared; end() needs no checking.
            Append(item, "insert");
            return EndPosition() - 1;
        }
        const std::int32_t index = PositionOf(pos, "insert");
        const std::ptrdiff_t own = BlockOffsetOf(item);
        if (count == CBaseArray::capacity) {
            RequireRoom(count, 1, "insert");
            GrowGeometrically(std::int64_t{count} + 1);
        }
        ShiftAndStore(index, own, std::addressof(item));
        return Items() + index;
    }
    /// Inserts n copies of `item` before `pos` and returns an iterator at the first (pos when n
    /// is 0). Grows as insert(pos, item) does, to room for all n at once. `item` may be an item
    /// of this array.
    MINTOW_DETAIL_MODE_TAG iterator insert(const_iterator pos, size_type n, const T& item) {
        return InsertValues(pos, CopyValues(n, item), "insert");
    }
    /// Inserts copies of the items from `first` to `last` before `pos` and returns an iterator
    /// at the first (pos for an empty range). Grows as insert(pos, item) does, to room for the
    /// whole range at once. A contiguous range of T is copied as one block of bytes and may lie
    /// in this array (into an array without items and too small, it takes a block of exactly
    /// its count, as the range constructor does); another forward range (not of this array's
    /// items) is measured and stored item by item inline; a single-pass range is first gathered
    /// in an array of its own. On std::bad_alloc nothing changed.
    template <class InputIt, class = Mintow::detail::RequireInputIterator<InputIt>>
    MINTOW_DETAIL_MODE_TAG iterator insert(const_iterator pos, InputIt first, InputIt last) {
        return InsertValues(pos, IteratorValues<InputIt>(first, last), "insert");
    }
    /// Inserts copies of `items` before `pos`, as insert(pos, items.begin(), items.end()).
    MINTOW_DETAIL_MODE_TAG iterator insert(const_iterator pos, std::initializer_list<T> items) {
        return insert(pos, items.begin(), items.end());
    }
    /// Inserts an item made from `args` before `pos`, as insert(pos, item) of that item does.
    template <class... Args>
    MINTOW_DETAIL_MODE_TAG iterator emplace(const_iterator pos, Args&&... args) {
        PositionOf(pos, "emplace");
        return insert(pos, Mintow::detail::MakeItem<T>(std::forward<Args>(args)...));
    }
    /// Removes the item at `pos` (begin() to end() - 1) as RemoveAt does and returns an iterator
    /// at the item that followed it. Inline, O(end() - pos); invalidates what points at `pos`
    /// and after.
    MINTOW_DETAIL_MODE_TAG iterator erase(const_iterator pos) {
        const std::int32_t index = PositionOf(pos, "erase");
        MINTOW_CHECK(index < count, CTypedArray, "erase", "iterator at end(), index %1 of size %2",
                     index, count);
        RemoveRange(index, 1);
        return Items() + index;
    }
    /// Removes the items from `first` to `last` (an ordered range of this array) and returns an
    /// iterator at the item that followed them: the items after them move down in one byte move
    /// and the slots that fall free are zeroed. The block stays. Inline, O(end() - first);
    /// invalidates what points at `first` and after.
    MINTOW_DETAIL_MODE_TAG iterator erase(const_iterator first, const_iterator last) {
        const std::int32_t from = PositionOf(first, "erase");
        const std::int32_t to = PositionOf(last, "erase");
        MINTOW_CHECK(from <= to, CTypedArray, "erase", "range from index %1 back to index %2", from,
                     to);
        if (to > from) {
            RemoveRange(from, to - from);
        }
        return Items() + from;
    }
    /// Removes every item and keeps the block for reuse, as the base's SetSize(0) (the slots
    /// are zeroed). RemoveAll is the form that releases the block. O(count); allocates nothing.
    MINTOW_DETAIL_MODE_TAG void clear() { CBaseArray::SetSize(0); }

    /// Exchanges blocks, capacities and items with other. Allocates nothing; pointers into
    /// either array now point into the other.
    MINTOW_DETAIL_MODE_TAG void swap(CTypedArray& other) noexcept { Exchange(other); }

    /// @}

    /// \name Base operations
    /// The base's calls, typed: the same results, refusals and out-of-memory states.
    /// @{

    /// The number of items, as the base's GetCount, inline. O(1).
    MINTOW_DETAIL_MODE_TAG std::int32_t GetCount() const noexcept { return count; }
    /// The number of items, as the base's GetSize, inline. O(1).
    MINTOW_DETAIL_MODE_TAG std::int32_t GetSize() const noexcept { return count; }

    /// sizeof(T). Final: every typed call below relies on it.
    std::int32_t GetItemSize() const final { return static_cast<std::int32_t>(sizeof(T)); }

    /// Appends a copy of `item` and returns its index, as the base's AddItem. Within the capacity
    /// it runs inline in O(1); beyond it, the module grows the block linearly (see above), in
    /// O(count), invalidating every pointer into the array. On std::bad_alloc nothing changed.
    /// `item` may be an item of this array.
    MINTOW_DETAIL_MODE_TAG std::int32_t AddItem(const T& item) {
        const std::int32_t n = count;
        if (n < CBaseArray::capacity) {
            PlaceInFreeSlot(Items() + n, item);
            count = n + 1;
            return n;
        }
        return CBaseArray::AddItem(std::addressof(item));
    }

    /// Inserts a copy of `item` at `index` and returns `index`, as the base's InsertItemAt: -1
    /// for a negative index; an index beyond the count first appends a zero item, then extends
    /// the array with zero items up to `index`. Inline in O(count - index) when `index` is at
    /// most the count and a slot is free; otherwise the module grows the block linearly.
    /// Invalidates what points at `index` and after; growth invalidates every pointer.
    /// `item` may be an item of this array.
    MINTOW_DETAIL_MODE_TAG std::int32_t InsertItemAt(std::int32_t index, const T& item) {
        if (index >= 0 && index <= count && count < CBaseArray::capacity) {
            ShiftAndStore(index, BlockOffsetOf(item), std::addressof(item));
            return index;
        }
        return CBaseArray::InsertItemAt(index, std::addressof(item));
    }

    /// Overwrites the item at `index` with a copy of `item` and returns `index`, as the base's
    /// SetAt: -1 for a negative index; an index at or beyond the count first extends the array
    /// with zero items, in the module, growing linearly. Inline in O(1) within the count, where
    /// nothing is invalidated. `item` may be an item of this array, the very item included.
    MINTOW_DETAIL_MODE_TAG std::int32_t SetAt(std::int32_t index, const T& item) {
        if (index >= 0 && index < count) {
            CopyItem(Items() + index, std::addressof(item));
            return index;
        }
        return CBaseArray::SetAt(index, std::addressof(item));
    }
    /// The same as SetAt.
    MINTOW_DETAIL_MODE_TAG std::int32_t ReplaceItemAt(std::int32_t index, const T& item) {
        return SetAt(index, item);
    }

    /// Copies the item at `index` into `item` and returns `index`; for an invalid index sets
    /// `item` to zero bytes and returns -1, as the base's GetItemAt. Inline, O(1). `item` may be
    /// an item of this array.
    MINTOW_DETAIL_MODE_TAG std::int32_t GetItemAt(std::int32_t index, T& item) const {
        const T* block = Items();
        if (index < 0 || index >= count) {
            std::memset(static_cast<void*>(std::addressof(item)), 0, sizeof(T));
            return -1;
        }
        CopyItem(std::addressof(item), block + index);
        return index;
    }

    /// The item at `index` in place, or null for an invalid index, as the base's
    /// GetItemDataAddress: the checked access. Inline, O(1).
    MINTOW_DETAIL_MODE_TAG T* GetItemDataAddress(std::int32_t index) {
        return index >= 0 && index < count ? Items() + index : nullptr;
    }
    /// The read-only item at `index` in place, or null for an invalid index.
    MINTOW_DETAIL_MODE_TAG const T* GetItemDataAddress(std::int32_t index) const {
        return index >= 0 && index < count ? Items() + index : nullptr;
    }

    /// Removes the item at `index` and returns the count afterwards, as the base's RemoveAt: the
    /// items after it move down one slot, the slot that falls free is zeroed, the block stays; an
    /// invalid index changes nothing. Inline, O(count - index); invalidates what points at
    /// `index` and after.
    MINTOW_DETAIL_MODE_TAG std::int32_t RemoveAt(std::int32_t index) {
        if (index >= 0 && index < count) {
            RemoveRange(index, 1);
        }
        return count;
    }

    /// Makes this array a copy of source's items and returns 1, as the base's CloneFrom (which
    /// on std::bad_alloc leaves no block and no items). Only a CTypedArray<T>, or a class
    /// derived from it, is accepted: an array of another item type is refused at compile time,
    /// since its block would be read with this array's item size. O(count); invalidates every
    /// pointer when the block is replaced.
    template <class Source>
    MINTOW_DETAIL_MODE_TAG int CloneFrom(const Source* source) {
        static_assert(std::is_base_of<CTypedArray, Source>::value,
                      "CTypedArray<T>::CloneFrom needs a CTypedArray<T> source: an array of "
                      "another item type would be read with the wrong item size");
        return CBaseArray::CloneFrom(source);
    }

    /// Replaces the block by a copy of `itemCount` items from `items`, exactly that many slots
    /// with no free slot, as the base's SetData (a negative count is refused and changes
    /// nothing; on std::bad_alloc the array has no block and no items). `items` may lie in this
    /// array's block. O(itemCount); invalidates every pointer.
    MINTOW_DETAIL_MODE_TAG void SetData(const T* items, std::int32_t itemCount) {
        CBaseArray::SetData(items, static_cast<std::int32_t>(sizeof(T)), itemCount);
    }
    /// Refused: the untyped form takes an item size on trust; pass T items and their count.
    void SetData(const void* block, std::int32_t bytesPerItem, std::int32_t itemCount) = delete;
    /// @}

private:
    using Common = Mintow::detail::TypedCommon<CTypedArray, CBaseArray, T, T*, const T*>;
    friend Common;
    using Common::CheckNotEmpty;
    using Common::RequireRoom;
    template <class It>
    using IteratorValues = typename Common::template IteratorValues<It>;
    using CopyValues = typename Common::CopyValues;
    using ZeroValues = typename Common::ZeroValues;

    // Without a block, data is null and count 0; null + 0 is null, so begin() == end() holds.
    MINTOW_DETAIL_MODE_TAG T* BeginPosition() const noexcept { return Items(); }
    MINTOW_DETAIL_MODE_TAG T* EndPosition() const noexcept { return Items() + count; }

    MINTOW_DETAIL_MODE_TAG T* Items() const noexcept {
        return static_cast<T*>(static_cast<void*>(CBaseArray::data));
    }

    // Copies one item from `from` to `to`. The one overlap that the base's contract admits is an
    // item copied onto itself (SetAt or GetItemAt of its own item); a place between slot
    // boundaries is no item and not supported (see BaseArray.h). The overlap takes memmove, whose
    // test also keeps an unsupported copy across two slots as a byte copy through a buffer;
    // every other copy is a memcpy of known size, which the compiler makes a few moves.
    MINTOW_DETAIL_MODE_TAG static void CopyItem(void* to, const void* from) noexcept {
        // The bytes overlap when `to` lies less than sizeof(T) from `from` on either side.
        const std::uintptr_t apart = reinterpret_cast<std::uintptr_t>(to) -
                                     reinterpret_cast<std::uintptr_t>(from) + (sizeof(T) - 1);
        if (MINTOW_DETAIL_LIKELY(apart >= 2 * sizeof(T) - 1)) {
            std::memcpy(to, from, sizeof(T));
        } else {
            std::memmove(to, from, sizeof(T));
        }
    }

    // at()'s refusal: std::out_of_range, or without exceptions the failure line.
    [[noreturn]] MINTOW_DETAIL_MODE_TAG MINTOW_DETAIL_COLD static void
    ThrowOutOfRange(size_type index, size_type size) {
#if MINTOW_DETAIL_EXCEPTIONS
        static_cast<void>(index);
        static_cast<void>(size);
        throw std::out_of_range("CTypedArray::at: index out of range");
#else
        Mintow::detail::CheckFailed(
            Mintow::detail::Signature<CTypedArray>(), "at", "index %1 out of range for size %2",
            Mintow::detail::NumberOf(index), Mintow::detail::NumberOf(size));
#endif
    }

    template <class Index>
    MINTOW_DETAIL_MODE_TAG void CheckIndex(Index index, const char* call) const noexcept {
        MINTOW_CHECK(!Mintow::detail::IsNegative(index, std::is_signed<Index>()) &&
                         static_cast<unsigned long long>(index) <
                             static_cast<unsigned long long>(count),
                     CTypedArray, call, "index %1 out of range for size %2", index, count);
        static_cast<void>(index);
        static_cast<void>(call);
    }
    // The checked mode's line for front, back and pop_back on an empty array.
    MINTOW_DETAIL_MODE_TAG static const char* EmptyMessage() noexcept {
        return "empty array, size %1";
    }

    // Whether `pos` is one of begin() to end(), at a slot boundary; the addresses are compared
    // as integers, since `pos` may point anywhere.
    MINTOW_DETAIL_MODE_TAG bool HoldsPosition(const T* pos) const noexcept {
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(pos) - reinterpret_cast<std::uintptr_t>(Items());
        return offset <= sizeof(T) * static_cast<std::size_t>(count) && offset % sizeof(T) == 0;
    }

    // The index of `pos`, which the caller keeps in begin() to end(); the checked mode tests it.
    MINTOW_DETAIL_MODE_TAG std::int32_t PositionOf(const T* pos, const char* call) const noexcept {
        MINTOW_CHECK(
            HoldsPosition(pos), CTypedArray, call,
            "iterator not in this array, at byte offset %1 of size %2",
            reinterpret_cast<std::intptr_t>(pos) - reinterpret_cast<std::intptr_t>(Items()), count);
        static_cast<void>(call);
        return static_cast<std::int32_t>(pos - Items());
    }

    // Where `item` lies in the block, as a byte offset, or -1 outside it; the addresses are
    // compared as integers, since `item` may lie in no array at all. Growth copies the items
    // to the same offsets of the new block, and free slots are zero in both, so an offset
    // taken before growth reads there what the replaced block held.
    MINTOW_DETAIL_MODE_TAG std::ptrdiff_t BlockOffsetOf(const T& item) const noexcept {
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(std::addressof(item)) -
                                      reinterpret_cast<std::uintptr_t>(CBaseArray::data);
        const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(CBaseArray::capacity);
        if (CBaseArray::data == nullptr || offset >= bytes) {
            return -1;
        }
        return static_cast<std::ptrdiff_t>(offset);
    }

    MINTOW_DETAIL_MODE_TAG const T* ItemAtOffset(std::ptrdiff_t offset) const noexcept {
        return static_cast<const T*>(static_cast<const void*>(CBaseArray::data + offset));
    }

    // Whether a T may be copied into a slot as a T rather than as bytes: a copy that writes
    // exactly the item's bytes, which holds where every byte belongs to the value (no padding
    // bits, no floating point, whose copy through a register may change a signalling NaN) and
    // the copy constructor is trivial. A function, so that T need be complete only where an
    // item is stored.
    MINTOW_DETAIL_MODE_TAG static constexpr bool IsStoredAsValue() noexcept {
        return
#if defined(__cpp_lib_has_unique_object_representations)
            std::has_unique_object_representations<T>::value &&
#elif defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 7) || defined(_MSC_VER)
            __has_unique_object_representations(T) &&
#else
            false &&
#endif
            std::is_trivially_copy_constructible<T>::value;
    }

    // Stores a copy of `item` in the free slot `slot`; the caller counts it. The item is one of
    // the items or lies outside the block, so it cannot overlap a free slot. A T whose every
    // byte belongs to its value (no padding, no floating point) is stored as a T: that writes
    // exactly the item's bytes, and tells the compiler that the store cannot overwrite the
    // block pointer, which a byte copy might, so that a loop of appends keeps the pointer in a
    // register. Any other T is copied as bytes, so that padding and every floating-point bit
    // pattern arrive as they were.
    MINTOW_DETAIL_MODE_TAG static void PlaceInFreeSlot(T* slot, const T& item) noexcept {
        PlaceInFreeSlot(slot, item, std::integral_constant<bool, IsStoredAsValue()>());
    }
    MINTOW_DETAIL_MODE_TAG static void PlaceInFreeSlot(T* slot, const T& item,
                                                       std::true_type) noexcept {
        ::new (static_cast<void*>(slot)) T(item);
    }
    MINTOW_DETAIL_MODE_TAG static void PlaceInFreeSlot(T* slot, const T& item,
                                                       std::false_type) noexcept {
        std::memcpy(static_cast<void*>(slot), std::addressof(item), sizeof(T));
    }

    // Appends a copy of `item`, for push_back and insert at end(). The fields are read once,
    // before the item store, and the count is written once, from `n`: in a loop of appends the
    // compiler then carries the count and the block in registers (see PlaceInFreeSlot),
    // reloading the block only after a growth. `call` names the caller in a refusal.
    MINTOW_DETAIL_MODE_TAG void Append(const T& item, const char* call) {
        const std::int32_t n = count;
        T* const block = Items();
        if (MINTOW_DETAIL_LIKELY(n < CBaseArray::capacity)) {
            PlaceInFreeSlot(block + n, item);
        } else {
            GrowAndStore(item, call);
        }
        count = n + 1;
    }

    // Grows a full array geometrically and stores a copy of `item` in the first free slot,
    // read from the new block if it was an item of the old one; the caller counts it. Out of
    // line, so that the inline path stays a test and a store.
    MINTOW_DETAIL_MODE_TAG MINTOW_DETAIL_NOINLINE void GrowAndStore(const T& item,
                                                                    const char* call) {
        const std::ptrdiff_t own = BlockOffsetOf(item);
        RequireRoom(count, 1, call);
        GrowGeometrically(std::int64_t{count} + 1);
        PlaceInFreeSlot(Items() + count, own >= 0 ? *ItemAtOffset(own) : item);
    }

    // Stores a copy of `source` at `index`, 0 to count, moving the items from there up one slot
    // into a free slot, which therefore is zero and needs no clearing. `own` is the source's
    // offset in the block from BlockOffsetOf, taken before any growth: a source among the items
    // that move is read where it moved to, as the base does.
    MINTOW_DETAIL_MODE_TAG void ShiftAndStore(std::int32_t index, std::ptrdiff_t own,
                                              const T* source) noexcept {
        T* at = Items() + index;
        const std::size_t moved = sizeof(T) * static_cast<std::size_t>(count - index);
        std::memmove(static_cast<void*>(at + 1), at, moved);
        if (own >= 0) {
            const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(sizeof(T)) * index;
            const bool shifted = own >= first && own < first + static_cast<std::ptrdiff_t>(moved);
            source = ItemAtOffset(own + (shifted ? static_cast<std::ptrdiff_t>(sizeof(T)) : 0));
        }
        std::memcpy(static_cast<void*>(at), source, sizeof(T));
        ++count;
    }

    // Makes room for n items at `index`, 0 to count, growing geometrically if the free slots
    // do not hold them, and returns the first of them. The items from `index` move up n slots
    // in one byte move; the gap keeps what it held (the caller overwrites all of it) and the
    // count includes it. The caller has checked count + n against the 32-bit limit.
    MINTOW_DETAIL_MODE_TAG T* OpenGap(std::int32_t index, std::int32_t n) {
        if (n == 0) {
            return Items() + index;
        }
        const std::int64_t needed = std::int64_t{count} + n;
        if (needed > CBaseArray::capacity) {
            GrowGeometrically(needed);
        }
        T* at = Items() + index;
        std::memmove(static_cast<void*>(at + n), at,
                     sizeof(T) * static_cast<std::size_t>(count - index));
        count = static_cast<std::int32_t>(needed);
        return at;
    }

    // Removes the n items from `index` on, all valid, as the base's RemoveAt does for one.
    MINTOW_DETAIL_MODE_TAG void RemoveRange(std::int32_t index, std::int32_t n) noexcept {
        T* block = Items();
        const std::int32_t old = count;
        std::memmove(static_cast<void*>(block + index), block + index + n,
                     sizeof(T) * static_cast<std::size_t>(old - index - n));
        std::memset(static_cast<void*>(block + old - n), 0,
                    sizeof(T) * static_cast<std::size_t>(n));
        count = old - n;
    }

    // Sets the count to n, at most the count, zeroing the slots cut off.
    MINTOW_DETAIL_MODE_TAG void TruncateTo(std::int32_t n) noexcept {
        if (n < count) {
            std::memset(static_cast<void*>(Items() + n), 0,
                        sizeof(T) * static_cast<std::size_t>(count - n));
        }
        count = n;
    }

    MINTOW_DETAIL_MODE_TAG static void Fill(T* first, T* last, const T& value) noexcept {
        for (; first != last; ++first) {
            std::memcpy(static_cast<void*>(first), std::addressof(value), sizeof(T));
        }
    }

    // Stores the next n items of `values` at `to`, inline.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG static void Store(T* to, Values& values, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) {
            ::new (static_cast<void*>(to + i)) T(values.Next());
        }
    }

    template <class Pred>
    MINTOW_DETAIL_MODE_TAG size_type RemoveMatching(Pred pred) {
        T* block = Items();
        const std::int32_t n = count;
        std::int32_t kept = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            if (!pred(static_cast<const T&>(block[i]))) {
                if (kept != i) {
                    std::memcpy(static_cast<void*>(block + kept), block + i, sizeof(T));
                }
                ++kept;
            }
        }
        TruncateTo(kept);
        return static_cast<size_type>(n - kept);
    }

    // The one path of each of construction, assignment and insertion, fed by a value adapter of
    // TypedCommon (a range, n copies, n zero items) whose constants choose the steps: a counted
    // adapter is measured first and takes one block; a contiguous one of T is copied as one
    // block of bytes; a single-pass one is read once, into an array that grows as push_back.
    template <class Values>
    using Counted = std::integral_constant<bool, Values::kCounted>;
    template <class Values>
    using Contiguous = std::integral_constant<bool, Values::kContiguous>;

    // Makes an array without a block hold the items of `values`.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void Construct(Values values, const char* call) {
        Construct(values, call, Counted<Values>());
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void Construct(Values& values, const char*, std::false_type) {
        while (!values.Done()) {
            push_back(values.Next());
        }
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void Construct(Values& values, const char* call, std::true_type) {
        ConstructCounted(values, values.Count(call), Contiguous<Values>());
    }
    // n contiguous items: a block of exactly n slots, one byte copy (the base's SetData).
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void ConstructCounted(Values& values, std::int32_t n, std::true_type) {
        if (n > 0) {
            SetData(values.Address(), n);
        }
    }
    // n other items: one block of max(n, GROWTH_SLACK + 1) zero slots, stored inline; zero items
    // are there already.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void ConstructCounted(Values& values, std::int32_t n, std::false_type) {
        GrowZeroed(n);
        if (!Values::kZeroBytes) {
            Store(Items(), values, n);
        }
    }

    // Makes an array without a block hold n zero items, in one block of max(n, GROWTH_SLACK + 1)
    // slots: the least the base's growth takes, so that a count up to the 32-bit limit can be
    // had where SetSize(n) would ask for n + GROWTH_SLACK slots.
    MINTOW_DETAIL_MODE_TAG void GrowZeroed(std::int32_t n) {
        if (n > 0) {
            GrowLinearly(n);
            count = n;
        }
    }

    // Makes the items those of `values`: within the capacity they overwrite the items in the
    // block and the slots cut off are zeroed; beyond it, or for a single-pass adapter, a new
    // array made as Construct makes it takes this one's place.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void AssignValues(Values values, const char* call) {
        AssignValues(values, call, Counted<Values>());
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void AssignValues(Values& values, const char* call, std::false_type) {
        CTypedArray fresh;
        fresh.Construct(values, call, std::false_type());
        Exchange(fresh);
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void AssignValues(Values& values, const char* call, std::true_type) {
        const std::int32_t n = values.Count(call);
        if (n > CBaseArray::capacity) {
            CTypedArray fresh;
            fresh.ConstructCounted(values, n, Contiguous<Values>());
            Exchange(fresh);
            return;
        }
        Overwrite(values, n, Contiguous<Values>());
        TruncateTo(n);
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void Overwrite(Values& values, std::int32_t n, std::true_type) noexcept {
        // memmove: the range may be this array's own items. No call for none: the block and
        // the range may both be null then.
        if (n == 0) {
            return;
        }
        std::memmove(static_cast<void*>(Items()), values.Address(),
                     sizeof(T) * static_cast<std::size_t>(n));
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void Overwrite(Values& values, std::int32_t n, std::false_type) {
        Store(Items(), values, n);
    }

    // Inserts the items of `values` before `pos`, for `call`, and returns an iterator at the
    // first: the gap for all of them opens at once. A single-pass adapter is first gathered in
    // an array of its own.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG iterator InsertValues(const_iterator pos, Values values,
                                                 const char* call) {
        const std::int32_t index = PositionOf(pos, call);
        InsertValues(index, values, call, Counted<Values>());
        return Items() + index;
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void InsertValues(std::int32_t index, Values& values, const char* call,
                                             std::false_type) {
        CTypedArray gathered;
        gathered.Construct(values, call, std::false_type());
        IteratorValues<const T*> items(gathered.Items(), gathered.Items() + gathered.count);
        InsertValues(index, items, call, std::true_type());
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void InsertValues(std::int32_t index, Values& values, const char* call,
                                             std::true_type) {
        const std::int32_t n = values.Count(call);
        if (n > 0) {
            RequireRoom(count, static_cast<std::uint64_t>(n), call);
            InsertCounted(index, values, n, Contiguous<Values>());
        }
    }
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void InsertCounted(std::int32_t index, Values& values, std::int32_t n,
                                              std::false_type) {
        Store(OpenGap(index, n), values, n);
    }
    // A contiguous range may be this array's own items: its place is taken as an offset before
    // the gap opens (and the block perhaps moves), and the part at or after `index` is read
    // where the gap moved it. Neither part overlaps the gap.
    template <class Values>
    MINTOW_DETAIL_MODE_TAG void InsertCounted(std::int32_t index, Values& values, std::int32_t n,
                                              std::true_type) {
        const T* source = values.Address();
        if (count == 0 && n > CBaseArray::capacity) {
            // Nothing to keep: the range alone, as the range constructor takes it.
            CTypedArray fresh;
            fresh.SetData(source, n);
            Exchange(fresh);
            return;
        }
        const std::ptrdiff_t own = BlockOffsetOf(*source);
        T* at = OpenGap(index, n);
        if (own < 0) {
            std::memcpy(static_cast<void*>(at), source, sizeof(T) * static_cast<std::size_t>(n));
            return;
        }
        const std::int32_t start =
            static_cast<std::int32_t>(own / static_cast<std::ptrdiff_t>(sizeof(T)));
        const std::int32_t before = std::max(0, std::min(n, index - start));
        std::memcpy(static_cast<void*>(at), Items() + start,
                    sizeof(T) * static_cast<std::size_t>(before));
        std::memcpy(static_cast<void*>(at + before), Items() + start + before + n,
                    sizeof(T) * static_cast<std::size_t>(n - before));
    }

    // The capacity that growth to at least `needed` slots, more than the capacity c, ends with,
    // by the growth rule of the class comment; `most` is the largest slot count whose bytes fit
    // the 32-bit limit, which clamps the doubling.
    MINTOW_DETAIL_MODE_TAG static std::int64_t GrowthCapacity(std::int64_t c, std::int64_t needed,
                                                              bool geometric) noexcept {
        std::int64_t slots = std::max(needed, c + GROWTH_SLACK + 1);
        if (geometric) {
            const std::int64_t most =
                Mintow::detail::kMaxCount / static_cast<std::int64_t>(sizeof(T));
            slots = std::max(slots, std::min(2 * c, most));
        }
        return slots;
    }

    // Makes the capacity GrowthCapacity(capacity, needed, geometric), `needed` being more than
    // the capacity and at most kMaxCount (the callers' RequireRoom), through the
    // base's SetSize: it replaces the block by one of the requested count + GROWTH_SLACK slots
    // with every new slot zero, so the count can then be put back without touching the block.
    // The request is at least capacity + 1, so SetSize always grows, never cuts, and at most
    // kMaxCount, as needed, capacity + 1 and the clamped doubling each are. A capacity whose bytes
    // do not fit fails there as exhausted memory.
    MINTOW_DETAIL_MODE_TAG void GrowTo(std::int64_t needed, bool geometric) {
        const std::int64_t slots = GrowthCapacity(CBaseArray::capacity, needed, geometric);
        const std::int32_t n = count;
        CBaseArray::SetSize(static_cast<std::int32_t>(slots - GROWTH_SLACK));
        count = n;
    }
    // The base's growth (AddItem, SetSize, reserve and the counted constructors).
    MINTOW_DETAIL_MODE_TAG void GrowLinearly(std::int64_t needed) {
        GrowTo(needed, false);
    }
    // The geometric growth of push_back, emplace_back, insert and emplace.
    MINTOW_DETAIL_MODE_TAG void GrowGeometrically(std::int64_t needed) {
        GrowTo(needed, true);
    }

    MINTOW_DETAIL_MODE_TAG void Exchange(CTypedArray& other) noexcept {
        std::swap(CBaseArray::data, other.CBaseArray::data);
        std::swap(CBaseArray::capacity, other.CBaseArray::capacity);
        std::swap(count, other.count);
    }

public:
    // At the end of the class: a preprocessor line between the members keeps clang-format from
    // joining the short ones that follow it.
    /// \name Construction from a range
    /// @{
#if MINTOW_DETAIL_RANGES && defined(MINTOW_DETAIL_FROM_RANGE_T)
    /// An array holding copies of the items of `range` (any input range whose items convert to
    /// T), as CTypedArray(first, last) with the range's begin and end; a sized range (a
    /// contiguous range of T among them) is measured first and takes one block. C++23 only
    /// (with the standard library's std::from_range_t).
    template <Mintow::detail::CompatibleRange<T> R>
    MINTOW_DETAIL_MODE_TAG CTypedArray(MINTOW_DETAIL_FROM_RANGE_T, R&& range) {
        Construct(Common::ValuesOf(range), "CTypedArray");
    }
#endif
    /// @}

    // MINTOW_SHARED_MEMBERS: the reference lists here the public members of TypedCommon.
};
MINTOW_DETAIL_CONTAINER_END

#if defined(__cpp_deduction_guides) && __cpp_deduction_guides >= 201703L
/// An array of the items of a range: CTypedArray(first, last) is a
/// CTypedArray<iterator value type>. C++17 only.
template <class InputIt, class = Mintow::detail::RequireInputIterator<InputIt>>
CTypedArray(InputIt, InputIt) -> CTypedArray<typename std::iterator_traits<InputIt>::value_type>;
#endif

#if MINTOW_DETAIL_RANGES && defined(MINTOW_DETAIL_FROM_RANGE_T)
/// An array of the items of a range: CTypedArray(std::from_range, r) is a
/// CTypedArray<range value type>. C++23 only (with the standard library's std::from_range_t).
template <std::ranges::input_range R>
CTypedArray(MINTOW_DETAIL_FROM_RANGE_T, R&&) -> CTypedArray<std::ranges::range_value_t<R>>;
#endif

#endif
#endif
