// SPDX-License-Identifier: MIT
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

namespace Mintow {
namespace detail {

// Whether a range of It is contiguous memory holding T items, so that it can be copied as one
// block of bytes: a pointer, std::vector<T>'s iterators, or under C++20 any contiguous iterator,
// whose value type is T.
template <class It, class T>
struct IsContiguousOf
    : std::integral_constant<
          bool, (std::is_pointer<It>::value ||
                 std::is_same<It, typename std::vector<T>::iterator>::value ||
                 std::is_same<It, typename std::vector<T>::const_iterator>::value
#if defined(__cpp_lib_concepts) && __cpp_lib_concepts >= 202002L
                 || std::contiguous_iterator<It>
#endif
                 )&&std::is_same<typename std::
                                     remove_cv<typename std::iterator_traits<It>::value_type>::type,
                                 T>::value> {
};

// The address of the first item of a contiguous range of at least one item.
template <class T>
const T* FirstAddress(const T* first) noexcept {
    return first;
}
template <class It>
const typename std::iterator_traits<It>::value_type* FirstAddress(const It& first) noexcept {
    return std::addressof(*first);
}

// Whether an index of any integer type is negative, without a comparison that is always false
// for an unsigned type (and so a warning).
template <class Index>
constexpr bool IsNegative(Index index, std::true_type) noexcept {
    return index < 0;
}
template <class Index>
constexpr bool IsNegative(Index, std::false_type) noexcept {
    return false;
}

} // namespace detail
} // namespace Mintow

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
/// std::bad_alloc.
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
/// The iterator accessors (begin, end, cbegin, cend, rbegin, rend, crbegin, crend) come from the
/// internal base Mintow::detail::TypedCommon, which CTypedList<T> shares; it holds no data.
///
/// A class derived from CTypedArray<T> reaches the base's fields as CBaseArray::data and
/// CBaseArray::capacity: data() and capacity() are member functions here.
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
    CTypedArray() noexcept : CBaseArray() {}

    /// An array of n zero items (value-initialised, for the types above) in one block of
    /// max(n, GROWTH_SLACK + 1) slots (the base's least growth); no block for n == 0.
    explicit CTypedArray(size_type n) { GrowZeroed(CheckedCount(n)); }

    /// An array of n copies of `value`, in one block as CTypedArray(n) takes.
    CTypedArray(size_type n, const T& value) {
        GrowZeroed(CheckedCount(n));
        Fill(Items(), Items() + count, value);
    }

    /// An array holding copies of `items` in order, in a block of exactly that many slots (the
    /// base's SetData); no block for an empty list. One allocation, one byte copy.
    CTypedArray(std::initializer_list<T> items) { ConstructFrom(items.begin(), items.end()); }

    /// An array holding copies of the items from `first` to `last`. A contiguous range of T (a
    /// pointer range, std::vector<T>'s iterators, or any contiguous iterator under C++20) takes a
    /// block of exactly its count and one byte copy (the base's SetData); another forward range is
    /// measured, takes one block of max(n, GROWTH_SLACK + 1) slots and is stored item by item
    /// inline; a single-pass range grows as push_back does. std::bad_alloc propagates, and what was
    /// taken is released.
    template <class InputIt, class = typename std::enable_if<std::is_convertible<
                                 typename std::iterator_traits<InputIt>::iterator_category,
                                 std::input_iterator_tag>::value>::type>
    CTypedArray(InputIt first, InputIt last) {
        ConstructFrom(first, last);
    }

    /// A deep copy of other's items in a block of exactly other.size() slots, through the base's
    /// SetData: one allocation and one byte copy, whatever other's capacity; a copy of an array
    /// without items has no block. Throws std::bad_alloc when the block cannot be had.
    CTypedArray(const CTypedArray& other) : CBaseArray(), Common() {
        if (other.count > 0) {
            SetData(other.Items(), other.count);
        }
    }

    /// Takes over other's block, capacity and items; other is left empty without a block, ready
    /// for use. Allocates nothing.
    CTypedArray(CTypedArray&& other) noexcept : CBaseArray() { Exchange(other); }

    /// Makes this array a deep copy of other: the base's assignment, which on std::bad_alloc
    /// leaves this array as it was. Only an array of the same T is accepted.
    CTypedArray& operator=(const CTypedArray& other) = default;

    /// Releases this array's block and takes over other's; other is left empty without a block,
    /// ready for use. Allocates nothing. Moving an array into itself changes nothing.
    CTypedArray& operator=(CTypedArray&& other) noexcept {
        if (this != &other) {
            RemoveAll();
            Exchange(other);
        }
        return *this;
    }

    /// Makes the items a copy of `items`, as assign(items).
    CTypedArray& operator=(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
        return *this;
    }

    /// Releases the block (the base's destructor).
    ~CTypedArray() override = default;

    /// Makes the items n copies of `value`. Within the capacity the block stays and the slots
    /// cut off are zeroed; beyond it a new block of max(n, GROWTH_SLACK + 1) slots is taken
    /// before the old one goes. On std::bad_alloc nothing changed. `value` may be an item of
    /// this array.
    void assign(size_type n, const T& value) {
        const T item = value;
        const std::int32_t wanted = CheckedCount(n);
        if (wanted > CBaseArray::capacity) {
            CTypedArray fresh(n, item);
            Exchange(fresh);
            return;
        }
        Fill(Items(), Items() + wanted, item);
        CutTo(wanted);
    }

    /// Makes the items copies of those from `first` to `last` (items of this array only through
    /// a contiguous range). Within the capacity the block stays, the items are overwritten
    /// (one byte copy for a contiguous range) and the slots cut off are zeroed; beyond it a new
    /// array is built as the range constructor builds it and takes this one's place. On
    /// std::bad_alloc nothing changed.
    template <class InputIt, class = typename std::enable_if<std::is_convertible<
                                 typename std::iterator_traits<InputIt>::iterator_category,
                                 std::input_iterator_tag>::value>::type>
    void assign(InputIt first, InputIt last) {
        AssignFrom(first, last, typename std::iterator_traits<InputIt>::iterator_category());
    }

    /// Makes the items copies of `items`, as assign(items.begin(), items.end()).
    void assign(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    /// @}

    /// \name Base operations
    /// The base's calls, typed: the same results, refusals and out-of-memory states.
    /// @{

    /// The number of items, as the base's GetCount, inline. O(1).
    std::int32_t GetCount() const noexcept { return count; }
    /// The number of items, as the base's GetSize, inline. O(1).
    std::int32_t GetSize() const noexcept { return count; }

    /// sizeof(T). Final: every typed call below relies on it.
    std::int32_t GetItemSize() const final { return static_cast<std::int32_t>(sizeof(T)); }

    /// Appends a copy of `item` and returns its index, as the base's AddItem. Within the capacity
    /// it runs inline in O(1); beyond it, the module grows the block linearly (see above), in
    /// O(count), invalidating every pointer into the array. On std::bad_alloc nothing changed.
    /// `item` may be an item of this array.
    std::int32_t AddItem(const T& item) {
        const std::int32_t n = count;
        if (n < CBaseArray::capacity) {
            PlaceInFreeSlot(n, std::addressof(item));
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
    std::int32_t InsertItemAt(std::int32_t index, const T& item) {
        if (index >= 0 && index <= count && count < CBaseArray::capacity) {
            ShiftAndStore(index, OffsetOf(item), std::addressof(item));
            return index;
        }
        return CBaseArray::InsertItemAt(index, std::addressof(item));
    }

    /// Overwrites the item at `index` with a copy of `item` and returns `index`, as the base's
    /// SetAt: -1 for a negative index; an index at or beyond the count first extends the array
    /// with zero items, in the module, growing linearly. Inline in O(1) within the count, where
    /// nothing is invalidated. `item` may be an item of this array, the very item included.
    std::int32_t SetAt(std::int32_t index, const T& item) {
        if (index >= 0 && index < count) {
            CopyItem(Items() + index, std::addressof(item));
            return index;
        }
        return CBaseArray::SetAt(index, std::addressof(item));
    }
    /// The same as SetAt.
    std::int32_t ReplaceItemAt(std::int32_t index, const T& item) { return SetAt(index, item); }

    /// Copies the item at `index` into `item` and returns `index`; for an invalid index sets
    /// `item` to zero bytes and returns -1, as the base's GetItemAt. Inline, O(1). `item` may be
    /// an item of this array.
    std::int32_t GetItemAt(std::int32_t index, T& item) const {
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
    T* GetItemDataAddress(std::int32_t index) {
        return index >= 0 && index < count ? Items() + index : nullptr;
    }
    /// The read-only item at `index` in place, or null for an invalid index.
    const T* GetItemDataAddress(std::int32_t index) const {
        return index >= 0 && index < count ? Items() + index : nullptr;
    }

    /// Removes the item at `index` and returns the count afterwards, as the base's RemoveAt: the
    /// items after it move down one slot, the slot that falls free is zeroed, the block stays; an
    /// invalid index changes nothing. Inline, O(count - index); invalidates what points at
    /// `index` and after.
    std::int32_t RemoveAt(std::int32_t index) {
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
    int CloneFrom(const Source* source) {
        static_assert(std::is_base_of<CTypedArray, Source>::value,
                      "CTypedArray<T>::CloneFrom needs a CTypedArray<T> source: an array of "
                      "another item type would be read with the wrong item size");
        return CBaseArray::CloneFrom(source);
    }

    /// Replaces the block by a copy of `itemCount` items from `items`, exactly that many slots
    /// with no free slot, as the base's SetData (a negative count is refused and changes
    /// nothing; on std::bad_alloc the array has no block and no items). `items` may lie in this
    /// array's block. O(itemCount); invalidates every pointer.
    void SetData(const T* items, std::int32_t itemCount) {
        CBaseArray::SetData(items, static_cast<std::int32_t>(sizeof(T)), itemCount);
    }
    /// Refused: the untyped form takes an item size on trust; pass T items and their count.
    void SetData(const void* block, std::int32_t bytesPerItem, std::int32_t itemCount) = delete;
    /// @}

    /// \name Capacity
    /// @{

    /// The number of items, as GetCount. O(1).
    size_type size() const noexcept { return static_cast<size_type>(count); }
    /// Whether the array holds no items. O(1).
    bool empty() const noexcept { return count == 0; }
    /// The most items an array can hold: INT32_MAX bytes of items. The base's linear growth
    /// (resize, AddItem, SetAt, InsertItemAt) takes GROWTH_SLACK slots beyond the count, and a
    /// full array's push_back at least as many, so they stop short of it; the constructors,
    /// assign, reserve and the range and fill insertions reach it.
    size_type max_size() const noexcept {
        return static_cast<size_type>(Mintow::detail::kMaxCount) / sizeof(T);
    }
    /// The number of slots in the block, items and free slots together. O(1).
    size_type capacity() const noexcept { return static_cast<size_type>(CBaseArray::capacity); }
    /// Makes the capacity at least n through the module's growth, taking one block, and leaves
    /// the items as they are; a capacity of n or more already changes nothing (the block is
    /// never released or shrunk). The base grows to a count beyond the capacity plus
    /// GROWTH_SLACK, so the new capacity is the larger of n and capacity() + GROWTH_SLACK + 1.
    /// Invalidates every pointer when it grows. On std::bad_alloc nothing changed.
    void reserve(size_type n) {
        if (n > capacity()) {
            Grow(CheckedCount(n), false);
        }
    }
    /// Makes the capacity the count: a block of exactly size() slots takes the place of a
    /// larger one (the base's SetData, into a new array first, so that on std::bad_alloc nothing
    /// changed); an array without items gives its block up. Invalidates every pointer when the
    /// block is replaced. Unlike std::vector's, binding: the capacity is the count afterwards.
    void shrink_to_fit() {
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
    void resize(size_type n) { CBaseArray::SetSize(CheckedCount(n)); }
    /// Sets the count to n as resize(n) does, the new items being copies of `value` (which may
    /// be an item of this array). On std::bad_alloc nothing changed.
    void resize(size_type n, const T& value) {
        const T item = value;
        const std::int32_t old = count;
        CBaseArray::SetSize(CheckedCount(n));
        if (count > old) {
            Fill(Items() + old, Items() + count, item);
        }
    }
    /// @}

    /// \name Element access
    /// @{

    /// The block as T items, or null while the array holds none, as GetData. O(1).
    T* data() noexcept { return Items(); }
    /// The block as read-only T items, or null while the array holds none.
    const T* data() const noexcept { return Items(); }

    /// The item at `index`, unchecked: the caller keeps 0 <= index < size(). GetItemDataAddress
    /// is the checked form. O(1). The index may be of any integer type, so that a loop over a
    /// std::size_t up to size() and one over a std::int32_t up to GetCount() both compile
    /// without a conversion warning.
    template <class Index, class = typename std::enable_if<std::is_integral<Index>::value>::type>
    T& operator[](Index index) {
        CheckIndex(index, "operator[]");
        return Items()[index];
    }
    /// The read-only item at `index`, unchecked: the caller keeps 0 <= index < size().
    template <class Index, class = typename std::enable_if<std::is_integral<Index>::value>::type>
    const T& operator[](Index index) const {
        CheckIndex(index, "operator[]");
        return Items()[index];
    }
    /// The item at `index`, checked: throws std::out_of_range when index >= size(), as
    /// std::vector's at does. O(1).
    T& at(size_type index) {
        if (index >= size()) {
            ThrowOutOfRange();
        }
        return Items()[index];
    }
    /// The read-only item at `index`, checked as at() is.
    const T& at(size_type index) const {
        if (index >= size()) {
            ThrowOutOfRange();
        }
        return Items()[index];
    }
    /// The first item, unchecked: the caller keeps the array non-empty. O(1).
    T& front() {
        CheckNotEmpty("front");
        return Items()[0];
    }
    /// The first read-only item, unchecked: the caller keeps the array non-empty.
    const T& front() const {
        CheckNotEmpty("front");
        return Items()[0];
    }
    /// The last item, unchecked: the caller keeps the array non-empty. O(1).
    T& back() {
        CheckNotEmpty("back");
        return Items()[count - 1];
    }
    /// The last read-only item, unchecked: the caller keeps the array non-empty.
    const T& back() const {
        CheckNotEmpty("back");
        return Items()[count - 1];
    }
    /// @}

    /// \name Modifiers
    /// @{

    /// Appends a copy of `item`. Inline in O(1) while a slot is free: one store of sizeof(T)
    /// bytes and the count written once. A full array of capacity c first grows to
    /// max(2c, c + 11) slots through the module's SetSize (geometric growth, see above), so n
    /// push_backs cost O(n) in all. Growth invalidates every pointer. On std::bad_alloc nothing
    /// changed. `item` may be an item of this array: the value it had at the call is stored.
    void push_back(const T& item) {
        // Either path ends in the count written from `n`, which was read before the item store
        // (a T may alias the count field): in a loop of push_backs the compiler then carries
        // the count in a register instead of reading back the field the last call wrote.
        const std::int32_t n = count;
        if (n < CBaseArray::capacity) {
            PlaceInFreeSlot(n, std::addressof(item));
        } else {
            GrowAndStore(item);
        }
        count = n + 1;
    }
    /// Appends an item made from `args` (T's constructor, or braces for an aggregate) and
    /// returns it, as push_back of that item does.
    template <class... Args>
    T& emplace_back(Args&&... args) {
        push_back(Make(std::forward<Args>(args)...));
        return Items()[count - 1];
    }
    /// Removes the last item, zeroing its slot, as RemoveAt(GetCount() - 1). The caller keeps
    /// the array non-empty, as for std::vector; an empty array is left as it is, except in the
    /// checked mode, which stops there. Inline, O(1); keeps the block; allocates nothing.
    void pop_back() {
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
    iterator insert(const_iterator pos, const T& item) {
        const std::int32_t index = PositionOf(pos, "insert");
        const std::ptrdiff_t own = OffsetOf(item);
        if (count == CBaseArray::capacity) {
            Grow(std::int64_t{count} + 1, true);
        }
        ShiftAndStore(index, own, std::addressof(item));
        return Items() + index;
    }
    /// Inserts n copies of `item` before `pos` and returns an iterator at the first (pos when n
    /// is 0). Grows as insert(pos, item) does, to room for all n at once. `item` may be an item
    /// of this array.
    iterator insert(const_iterator pos, size_type n, const T& item) {
        const std::int32_t index = PositionOf(pos, "insert");
        const T value = item;
        T* at = OpenGap(index, CheckedCount(n));
        Fill(at, at + n, value);
        return at;
    }
    /// Inserts copies of the items from `first` to `last` before `pos` and returns an iterator
    /// at the first (pos for an empty range). Grows as insert(pos, item) does, to room for the
    /// whole range at once. A contiguous range of T is copied as one block of bytes and may lie
    /// in this array (into an array without items and too small, it takes a block of exactly
    /// its count, as the range constructor does); another forward range (not of this array's
    /// items) is measured and stored item by item inline; a single-pass range is first gathered
    /// in an array of its own. On std::bad_alloc nothing changed.
    template <class InputIt, class = typename std::enable_if<std::is_convertible<
                                 typename std::iterator_traits<InputIt>::iterator_category,
                                 std::input_iterator_tag>::value>::type>
    iterator insert(const_iterator pos, InputIt first, InputIt last) {
        const std::int32_t index = PositionOf(pos, "insert");
        InsertFrom(index, first, last, typename std::iterator_traits<InputIt>::iterator_category());
        return Items() + index;
    }
    /// Inserts copies of `items` before `pos`, as insert(pos, items.begin(), items.end()).
    iterator insert(const_iterator pos, std::initializer_list<T> items) {
        return insert(pos, items.begin(), items.end());
    }
    /// Inserts an item made from `args` before `pos`, as insert(pos, item) of that item does.
    template <class... Args>
    iterator emplace(const_iterator pos, Args&&... args) {
        PositionOf(pos, "emplace");
        return insert(pos, Make(std::forward<Args>(args)...));
    }
    /// Removes the item at `pos` (begin() to end() - 1) as RemoveAt does and returns an iterator
    /// at the item that followed it. Inline, O(end() - pos); invalidates what points at `pos`
    /// and after.
    iterator erase(const_iterator pos) {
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
    iterator erase(const_iterator first, const_iterator last) {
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
    void clear() { CBaseArray::SetSize(0); }

    /// Exchanges blocks, capacities and items with other. Allocates nothing; pointers into
    /// either array now point into the other.
    void swap(CTypedArray& other) noexcept { Exchange(other); }
    /// Exchanges the two arrays' contents, as a.swap(b).
    friend void swap(CTypedArray& a, CTypedArray& b) noexcept { a.Exchange(b); }

#if __cplusplus >= 202002L || (defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)
    /// Removes every item equal to `value` (T's ==) and returns how many went, keeping the
    /// order of the others; the slots that fall free are zeroed. Found by argument-dependent
    /// lookup, as `using std::erase; erase(items, value);` (a program may not add overloads to
    /// namespace std, so `std::erase(items, value)` itself does not name it). C++20 only.
    template <class U>
    friend size_type erase(CTypedArray& items, const U& value) {
        return items.RemoveMatching([&value](const T& item) { return item == value; });
    }
    /// Removes every item for which `pred` holds and returns how many went, as erase does.
    /// C++20 only. Should `pred` throw, the array holds its count of items, some of them
    /// perhaps twice, and every free slot is still zero.
    template <class Pred>
    friend size_type erase_if(CTypedArray& items, Pred pred) {
        return items.RemoveMatching(pred);
    }
#endif
    /// @}

    /// \name Comparison
    /// @{

    /// Whether both arrays hold equal items in the same order, comparing with T's own ==
    /// (not the bytes: padding and floating-point values may differ). O(count).
    friend bool operator==(const CTypedArray& a, const CTypedArray& b) {
        return a.count == b.count && std::equal(a.begin(), a.end(), b.begin());
    }
    /// The negation of ==.
    friend bool operator!=(const CTypedArray& a, const CTypedArray& b) {
        return !(a == b);
    }
    /// Whether a's items come before b's in lexicographic order of T's own <. O(count).
    friend bool operator<(const CTypedArray& a, const CTypedArray& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
    /// b < a.
    friend bool operator>(const CTypedArray& a, const CTypedArray& b) {
        return b < a;
    }
    /// !(b < a).
    friend bool operator<=(const CTypedArray& a, const CTypedArray& b) {
        return !(b < a);
    }
    /// !(a < b).
    friend bool operator>=(const CTypedArray& a, const CTypedArray& b) {
        return !(a < b);
    }
#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
    /// The lexicographic three-way comparison of the items, with T's own <=> where T has one
    /// and from its < otherwise, as std::vector's. C++20 only.
    friend auto operator<=>(const CTypedArray& a, const CTypedArray& b) {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                      Mintow::detail::SynthThreeWay());
    }
#endif
    /// @}

private:
    using Common = Mintow::detail::TypedCommon<CTypedArray, CBaseArray, T, T*, const T*>;
    friend Common;

    // Without a block, data is null and count 0; null + 0 is null, so begin() == end() holds.
    T* BeginPosition() const noexcept {
        return Items();
    }
    T* EndPosition() const noexcept {
        return Items() + count;
    }

    T* Items() const noexcept {
        return static_cast<T*>(static_cast<void*>(CBaseArray::data));
    }

    // Copies one item from `from` to `to`. The two may overlap: an item copied onto itself, or
    // (as the base's byte copies allow) a T that a caller reads across two slots of the block.
    // Those rare cases take memmove; every other copy is a memcpy of known size, which the
    // compiler makes a few moves, where a memmove of more than 16 bytes stays a library call.
    static void CopyItem(void* to, const void* from) noexcept {
        // The bytes overlap when `to` lies less than sizeof(T) from `from` on either side.
        const std::uintptr_t apart = reinterpret_cast<std::uintptr_t>(to) -
                                     reinterpret_cast<std::uintptr_t>(from) + (sizeof(T) - 1);
        if (MINTOW_DETAIL_LIKELY(apart >= 2 * sizeof(T) - 1)) {
            std::memcpy(to, from, sizeof(T));
        } else {
            std::memmove(to, from, sizeof(T));
        }
    }

    template <class... Args>
    static T Make(Args&&... args) {
        return MakeItem(std::is_constructible<T, Args&&...>(), std::forward<Args>(args)...);
    }
    template <class... Args>
    static T MakeItem(std::true_type, Args&&... args) {
        return T(std::forward<Args>(args)...);
    }
    template <class... Args>
    static T MakeItem(std::false_type, Args&&... args) {
        return T{std::forward<Args>(args)...};
    }

    [[noreturn]] MINTOW_DETAIL_COLD static void ThrowOutOfRange() {
        throw std::out_of_range("CTypedArray::at: index out of range");
    }

    template <class Index>
    void CheckIndex(Index index, const char* call) const noexcept {
        MINTOW_CHECK(!Mintow::detail::IsNegative(index, std::is_signed<Index>()) &&
                         static_cast<unsigned long long>(index) <
                             static_cast<unsigned long long>(count),
                     CTypedArray, call, "index %1 out of range for size %2", index, count);
        static_cast<void>(index);
        static_cast<void>(call);
    }
    void CheckNotEmpty(const char* call) const noexcept {
        MINTOW_CHECK(count > 0, CTypedArray, call, "empty array, size %1", count, 0);
        static_cast<void>(call);
    }

    // Whether `pos` is one of begin() to end(), at a slot boundary; the addresses are compared
    // as integers, since `pos` may point anywhere.
    bool HoldsPosition(const T* pos) const noexcept {
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(pos) - reinterpret_cast<std::uintptr_t>(Items());
        return offset <= sizeof(T) * static_cast<std::size_t>(count) && offset % sizeof(T) == 0;
    }

    // The index of `pos`, which the caller keeps in begin() to end(); the checked mode tests it.
    std::int32_t PositionOf(const T* pos, const char* call) const noexcept {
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
    std::ptrdiff_t OffsetOf(const T& item) const noexcept {
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(std::addressof(item)) -
                                      reinterpret_cast<std::uintptr_t>(CBaseArray::data);
        const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(CBaseArray::capacity);
        if (CBaseArray::data == nullptr || offset >= bytes) {
            return -1;
        }
        return static_cast<std::ptrdiff_t>(offset);
    }

    const T* ItemAtOffset(std::ptrdiff_t offset) const noexcept {
        return static_cast<const T*>(static_cast<const void*>(CBaseArray::data + offset));
    }

    // Stores a copy of `source` in the free slot `n`; the caller counts it, from an `n` read
    // before the store, which may write through a T that aliases the count field. The source
    // is an item or lies outside the block, so it cannot overlap a free slot: a plain copy of
    // known size, which the compiler makes a few stores.
    void PlaceInFreeSlot(std::int32_t n, const T* source) noexcept {
        std::memcpy(static_cast<void*>(Items() + n), source, sizeof(T));
    }

    // Grows a full array geometrically for push_back and stores a copy of `item` in the first
    // free slot, read from the new block if it was an item of the old one; the caller counts it.
    // Out of line, so that the inline path stays a test and a store.
    MINTOW_DETAIL_NOINLINE void GrowAndStore(const T& item) {
        const std::ptrdiff_t own = OffsetOf(item);
        Grow(std::int64_t{count} + 1, true);
        PlaceInFreeSlot(count, own >= 0 ? ItemAtOffset(own) : std::addressof(item));
    }

    // Stores a copy of `source` at `index`, 0 to count, moving the items from there up one slot
    // into a free slot, which therefore is zero and needs no clearing. `own` is the source's
    // offset in the block from OffsetOf, taken before any growth: a source among the items
    // that move is read where it moved to, as the base does.
    void ShiftAndStore(std::int32_t index, std::ptrdiff_t own, const T* source) noexcept {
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
    // count includes it.
    T* OpenGap(std::int32_t index, std::int32_t n) {
        if (n == 0) {
            return Items() + index;
        }
        const std::int64_t needed = std::int64_t{count} + n;
        if (needed > CBaseArray::capacity) {
            Grow(needed, true);
        }
        T* at = Items() + index;
        std::memmove(static_cast<void*>(at + n), at,
                     sizeof(T) * static_cast<std::size_t>(count - index));
        count = static_cast<std::int32_t>(needed);
        return at;
    }

    // Removes the n items from `index` on, all valid, as the base's RemoveAt does for one.
    void RemoveRange(std::int32_t index, std::int32_t n) noexcept {
        T* block = Items();
        const std::int32_t old = count;
        std::memmove(static_cast<void*>(block + index), block + index + n,
                     sizeof(T) * static_cast<std::size_t>(old - index - n));
        std::memset(static_cast<void*>(block + old - n), 0,
                    sizeof(T) * static_cast<std::size_t>(n));
        count = old - n;
    }

    // Sets the count to n, at most the count, zeroing the slots cut off.
    void CutTo(std::int32_t n) noexcept {
        if (n < count) {
            std::memset(static_cast<void*>(Items() + n), 0,
                        sizeof(T) * static_cast<std::size_t>(count - n));
        }
        count = n;
    }

    static void Fill(T* first, T* last, const T& value) noexcept {
        for (; first != last; ++first) {
            std::memcpy(static_cast<void*>(first), std::addressof(value), sizeof(T));
        }
    }

    // Stores n items from `first` at `to`, inline, converting each to T as std::vector does.
    template <class ForwardIt>
    static void StoreRange(T* to, ForwardIt first, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i, ++first) {
            ::new (static_cast<void*>(to + i)) T(*first);
        }
    }

    template <class Pred>
    size_type RemoveMatching(Pred pred) {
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
        CutTo(kept);
        return static_cast<size_type>(n - kept);
    }

    // The count of a forward range, which the caller keeps ordered.
    template <class ForwardIt>
    static std::int32_t RangeCount(ForwardIt first, ForwardIt last, const char* call) {
        const auto n = std::distance(first, last);
        MINTOW_CHECK(n >= 0, CTypedArray, call, "range of %1 items, last before first", n, 0);
        static_cast<void>(call);
        return CheckedCount(n);
    }

    template <class InputIt>
    void ConstructFrom(InputIt first, InputIt last) {
        ConstructFrom(first, last, typename std::iterator_traits<InputIt>::iterator_category());
    }
    template <class InputIt>
    void ConstructFrom(InputIt first, InputIt last, std::input_iterator_tag) {
        for (; first != last; ++first) {
            push_back(Make(*first));
        }
    }
    template <class ForwardIt>
    void ConstructFrom(ForwardIt first, ForwardIt last, std::forward_iterator_tag) {
        const std::int32_t n = RangeCount(first, last, "CTypedArray");
        if (n == 0) {
            return;
        }
        ConstructCounted(first, n, Mintow::detail::IsContiguousOf<ForwardIt, T>());
    }
    template <class ForwardIt>
    void ConstructCounted(ForwardIt first, std::int32_t n, std::true_type) {
        SetData(Mintow::detail::FirstAddress(first), n);
    }
    template <class ForwardIt>
    void ConstructCounted(ForwardIt first, std::int32_t n, std::false_type) {
        GrowZeroed(n);
        StoreRange(Items(), first, n);
    }

    // Makes an array without a block hold n zero items, in one block of max(n, GROWTH_SLACK + 1)
    // slots: the least the base's growth takes, so that a count up to the 32-bit limit can be
    // had where SetSize(n) would ask for n + GROWTH_SLACK slots.
    void GrowZeroed(std::int32_t n) {
        if (n > 0) {
            Grow(n, false);
            count = n;
        }
    }

    template <class InputIt>
    void AssignFrom(InputIt first, InputIt last, std::input_iterator_tag) {
        CTypedArray fresh(first, last);
        Exchange(fresh);
    }
    template <class ForwardIt>
    void AssignFrom(ForwardIt first, ForwardIt last, std::forward_iterator_tag) {
        const std::int32_t n = RangeCount(first, last, "assign");
        if (n > CBaseArray::capacity) {
            CTypedArray fresh;
            fresh.ConstructCounted(first, n, Mintow::detail::IsContiguousOf<ForwardIt, T>());
            Exchange(fresh);
            return;
        }
        OverwriteCounted(first, n, Mintow::detail::IsContiguousOf<ForwardIt, T>());
        CutTo(n);
    }
    template <class ForwardIt>
    void OverwriteCounted(ForwardIt first, std::int32_t n, std::true_type) noexcept {
        // memmove: the range may be this array's own items. No call for none: the block and
        // the range may both be null then.
        if (n == 0) {
            return;
        }
        std::memmove(static_cast<void*>(Items()), Mintow::detail::FirstAddress(first),
                     sizeof(T) * static_cast<std::size_t>(n));
    }
    template <class ForwardIt>
    void OverwriteCounted(ForwardIt first, std::int32_t n, std::false_type) {
        StoreRange(Items(), first, n);
    }

    template <class InputIt>
    void InsertFrom(std::int32_t index, InputIt first, InputIt last, std::input_iterator_tag) {
        CTypedArray gathered(first, last);
        InsertFrom(index, gathered.Items(), gathered.Items() + gathered.count,
                   std::random_access_iterator_tag());
    }
    template <class ForwardIt>
    void InsertFrom(std::int32_t index, ForwardIt first, ForwardIt last,
                    std::forward_iterator_tag) {
        const std::int32_t n = RangeCount(first, last, "insert");
        if (n > 0) {
            InsertCounted(index, first, n, Mintow::detail::IsContiguousOf<ForwardIt, T>());
        }
    }
    template <class ForwardIt>
    void InsertCounted(std::int32_t index, ForwardIt first, std::int32_t n, std::false_type) {
        StoreRange(OpenGap(index, n), first, n);
    }
    // A contiguous range may be this array's own items: its place is taken as an offset before
    // the gap opens (and the block perhaps moves), and the part at or after `index` is read
    // where the gap moved it. Neither part overlaps the gap.
    template <class ForwardIt>
    void InsertCounted(std::int32_t index, ForwardIt first, std::int32_t n, std::true_type) {
        const T* source = Mintow::detail::FirstAddress(first);
        if (count == 0 && n > CBaseArray::capacity) {
            // Nothing to keep: the range alone, as the range constructor takes it.
            CTypedArray fresh;
            fresh.SetData(source, n);
            Exchange(fresh);
            return;
        }
        const std::ptrdiff_t own = OffsetOf(*source);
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

    // The capacity that growth to at least `needed` slots, more than the capacity c, ends with:
    // max(needed, c + GROWTH_SLACK + 1), the base's own least step, and when `geometric`
    // (push_back, insert) also at least min(2c, most), most being the largest slot count whose
    // bytes fit the 32-bit limit. A full array that takes one more item thus grows to max(2c, c +
    // 11) until the doubling reaches most; beyond `needed` itself nothing is ever asked for.
    static std::int64_t GrowthCapacity(std::int64_t c, std::int64_t needed,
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
    // the capacity, through the base's SetSize: it replaces the block by one of the requested
    // count + GROWTH_SLACK slots with every new slot zero, so the count can then be put back
    // without touching the block. The request is at least capacity + 1, so SetSize always
    // grows, never cuts; a capacity whose bytes do not fit fails there as exhausted memory.
    void Grow(std::int64_t needed, bool geometric) {
        const std::int64_t slots = GrowthCapacity(CBaseArray::capacity, needed, geometric);
        const std::int32_t n = count;
        CBaseArray::SetSize(CheckedCount(slots - GROWTH_SLACK));
        count = n;
    }

    // A count that a 32-bit request can carry; a larger one, or a negative one, fails as the
    // module fails exhausted memory.
    template <class Count>
    static std::int32_t CheckedCount(Count n) {
        const std::uint64_t wide = static_cast<std::uint64_t>(n);
        if (wide > static_cast<std::uint64_t>(Mintow::detail::kMaxCount)) {
            Mintow::detail::ThrowCountTooLarge();
        }
        return static_cast<std::int32_t>(wide);
    }

    void Exchange(CTypedArray& other) noexcept {
        std::swap(CBaseArray::data, other.CBaseArray::data);
        std::swap(CBaseArray::capacity, other.CBaseArray::capacity);
        std::swap(count, other.count);
    }
};

#if defined(__cpp_deduction_guides) && __cpp_deduction_guides >= 201703L
/// An array of the items of a range: CTypedArray(first, last) is a
/// CTypedArray<iterator value type>. C++17 only.
template <class InputIt, class = typename std::enable_if<std::is_convertible<
                             typename std::iterator_traits<InputIt>::iterator_category,
                             std::input_iterator_tag>::value>::type>
CTypedArray(InputIt, InputIt) -> CTypedArray<typename std::iterator_traits<InputIt>::value_type>;
#endif

#endif
