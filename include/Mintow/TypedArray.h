// SPDX-License-Identifier: MIT
#ifndef MINTOW_TYPEDARRAY_H
#define MINTOW_TYPEDARRAY_H

#include <Mintow/BaseArray.h>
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

/// A CBaseArray of items of type T: the typed array every client would otherwise derive by hand,
/// with the surface of a standard sequence container.
///
/// Header-only: nothing here is exported from the module. The typed calls give the base's results,
/// refusals and out-of-memory states (see BaseArray.h) and hide the base's void* forms on purpose;
/// code that names the base (`array.CBaseArray::SetData(...)`) still reaches them.
///
/// Inline and out of line: what touches one item without allocating (reading, overwriting within
/// the count, appending or inserting within the capacity, removing) runs here with sizeof(T)
/// known at compile time; it leaves exactly the bytes the base would, free slots zero included.
/// Everything that allocates calls into the module, so every allocation and every out-of-memory
/// state is the base's own.
///
/// Two growth policies, side by side:
/// - AddItem, InsertItemAt, SetAt, ReplaceItemAt, SetSize and resize() grow as the base does: a
///   request beyond the capacity takes a block of exactly the needed count + GROWTH_SLACK slots,
///   so n appends one at a time copy O(n^2) bytes in all.
/// - push_back and insert grow geometrically: a full array of capacity c grows to
///   max(2c, c + GROWTH_SLACK + 1) slots (11 for an empty one), so n push_backs cost O(n) in
///   all. The growth goes through
///   the base's SetSize and is clamped to the largest block that a 32-bit byte count allows;
///   beyond that, growth fails as the base fails. reserve(n) and the range constructor take one
///   block of at least n slots up front, through the same SetSize.
///
/// Counts: size_type is std::size_t, so loops over `i < size()` with a std::size_t index need no
/// cast (operator[] takes any integer type); the count itself stays a signed 32-bit value as in
/// the base. A request for more items or bytes than a signed 32-bit integer holds throws
/// std::bad_alloc with what() "bad allocation", exactly as the module fails exhausted memory,
/// and changes nothing.
///
/// T must be trivially copyable: items are copied as raw bytes and no constructor or destructor
/// ever runs on them (new items read as zero bytes). Every slot is aligned for T: the block comes
/// from the global operator new, and slot offsets are multiples of sizeof(T), hence of alignof(T).
///
/// Invalidation: pointers, references and iterators into the array stay valid until the block is
/// replaced (growth beyond the capacity; CloneFrom or assignment into a smaller capacity; SetData)
/// or released (RemoveAll, destruction, being assigned by a move). An insertion or a removal at
/// index i moves the items from i on, so what pointed at them then points at other items; end()
/// moves with every change of the count. After a move or swap, pointers stay valid but point
/// into the array that now holds the block.
///
/// Copies are deep: copying or assigning is the base's copy or assignment, sized with sizeof(T).
/// Moves and swaps hand the block over: they allocate nothing and cannot throw.
///
/// The iterator accessors (begin, end, cbegin, cend, rbegin, rend, crbegin, crend) come from
/// the internal base Mintow::detail::TypedCommon, which CTypedList<T> shares; it holds no data.
///
/// A class derived from CTypedArray<T> reaches the base's fields as CBaseArray::data and
/// CBaseArray::capacity: data() and capacity() are member functions here.
template <class T>
class MINTOW_DETAIL_EMPTY_BASES CTypedArray
    : public CBaseArray,
      public Mintow::detail::TypedCommon<CTypedArray<T>, CBaseArray, T, T*, const T*> {
public:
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

    /// An empty array with no block, as the base's constructor. Allocates nothing.
    CTypedArray() = default;

    /// An array holding copies of `items` in order, in a block of exactly that many slots (the
    /// base's SetData); no block for an empty list. One allocation; std::bad_alloc propagates.
    CTypedArray(std::initializer_list<T> items) { AssignCopy(items.begin(), items.size()); }

    /// An array holding copies of the items from `first` to `last`. A forward range is measured
    /// first and takes one allocation (as reserve); a single-pass range grows as push_back does.
    /// std::bad_alloc propagates, and what was taken is released.
    template <class InputIt, class = typename std::enable_if<std::is_convertible<
                                 typename std::iterator_traits<InputIt>::iterator_category,
                                 std::input_iterator_tag>::value>::type>
    CTypedArray(InputIt first, InputIt last) {
        Append(first, last, typename std::iterator_traits<InputIt>::iterator_category());
    }

    /// A deep copy with other's capacity and items: the base's copy constructor. Throws
    /// std::bad_alloc when the block cannot be had.
    CTypedArray(const CTypedArray& other) = default;

    /// Takes over other's block, capacity and items; other is left empty without a block, ready
    /// for use. Allocates nothing.
    CTypedArray(CTypedArray&& other) noexcept { Exchange(other); }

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

    /// Releases the block (the base's destructor).
    ~CTypedArray() override = default;

    /// sizeof(T). Final: every typed call below relies on it.
    std::int32_t GetItemSize() const final { return static_cast<std::int32_t>(sizeof(T)); }

    /// Appends a copy of `item` and returns its index, as the base's AddItem. Within the capacity
    /// it runs inline in O(1); beyond it, the module grows the block linearly (see above), in
    /// O(count), invalidating every pointer into the array. On std::bad_alloc nothing changed.
    /// `item` may be an item of this array.
    std::int32_t AddItem(const T& item) {
        const std::int32_t n = count;
        if (n < CBaseArray::capacity) {
            StoreAtEnd(std::addressof(item));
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
    /// nothing is invalidated. `item` may be an item of this array.
    std::int32_t SetAt(std::int32_t index, const T& item) {
        if (index >= 0 && index < count) {
            std::memmove(Items() + index, std::addressof(item), sizeof(T));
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
        if (index < 0 || index >= count) {
            std::memset(static_cast<void*>(std::addressof(item)), 0, sizeof(T));
            return -1;
        }
        std::memmove(static_cast<void*>(std::addressof(item)), Items() + index, sizeof(T));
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
            RemoveValid(index);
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

    /// The number of items, as GetCount. O(1).
    size_type size() const noexcept { return static_cast<size_type>(count); }
    /// Whether the array holds no items. O(1).
    bool empty() const noexcept { return count == 0; }
    /// The number of slots in the block, items and free slots together. O(1).
    size_type capacity() const noexcept { return static_cast<size_type>(CBaseArray::capacity); }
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
        return Items()[index];
    }
    /// The read-only item at `index`, unchecked: the caller keeps 0 <= index < size().
    template <class Index, class = typename std::enable_if<std::is_integral<Index>::value>::type>
    const T& operator[](Index index) const {
        return Items()[index];
    }
    /// The first item, unchecked: the caller keeps the array non-empty. O(1).
    T& front() { return Items()[0]; }
    /// The first read-only item, unchecked: the caller keeps the array non-empty.
    const T& front() const { return Items()[0]; }
    /// The last item, unchecked: the caller keeps the array non-empty. O(1).
    T& back() { return Items()[count - 1]; }
    /// The last read-only item, unchecked: the caller keeps the array non-empty.
    const T& back() const { return Items()[count - 1]; }

    /// Appends a copy of `item`. Inline in O(1) while a slot is free; a full array first grows
    /// to max(2c, c + 11) slots through the module's SetSize (geometric growth, see above), so n
    /// push_backs cost O(n) in all. Growth invalidates every pointer. On std::bad_alloc nothing
    /// changed. `item` may be an item of this array: the value it had at the call is stored.
    void push_back(const T& item) {
        if (count < CBaseArray::capacity) {
            StoreAtEnd(std::addressof(item));
            return;
        }
        const std::ptrdiff_t own = OffsetOf(item);
        Grow(std::int64_t{count} + 1, true);
        StoreAtEnd(own >= 0 ? At(own) : std::addressof(item));
    }
    /// Removes the last item, zeroing its slot, as RemoveAt(GetCount() - 1); an empty array is
    /// left as it is. Inline, O(1); keeps the block; allocates nothing.
    void pop_back() {
        if (count > 0) {
            RemoveValid(count - 1);
        }
    }
    /// Inserts a copy of `item` before `pos` (begin() to end()) and returns an iterator at the
    /// new item. Inline in O(end() - pos) while a slot is free; a full array first grows
    /// geometrically as push_back does, invalidating every pointer. Otherwise invalidates what
    /// points at `pos` and after. On std::bad_alloc nothing changed. `item` may be an item of
    /// this array: the value it had at the call is stored.
    iterator insert(const_iterator pos, const T& item) {
        const std::int32_t index = static_cast<std::int32_t>(pos - Items());
        const std::ptrdiff_t own = OffsetOf(item);
        if (count == CBaseArray::capacity) {
            Grow(std::int64_t{count} + 1, true);
        }
        ShiftAndStore(index, own, std::addressof(item));
        return Items() + index;
    }
    /// Removes the item at `pos` (begin() to end() - 1) as RemoveAt does and returns an iterator
    /// at the item that followed it. Inline, O(end() - pos); invalidates what points at `pos`
    /// and after.
    iterator erase(const_iterator pos) {
        const std::int32_t index = static_cast<std::int32_t>(pos - Items());
        RemoveValid(index);
        return Items() + index;
    }
    /// Removes every item and keeps the block for reuse, as the base's SetSize(0) (the slots
    /// are zeroed). RemoveAll is the form that releases the block. O(count); allocates nothing.
    void clear() { CBaseArray::SetSize(0); }
    /// Makes the capacity at least n through the module's growth, taking one block, and leaves
    /// the items as they are; a capacity of n or more already changes nothing (the block is
    /// never released or shrunk). The base grows to a count beyond the capacity plus
    /// GROWTH_SLACK, so the new capacity is the larger of n and capacity() + GROWTH_SLACK + 1.
    /// Invalidates every pointer when it grows. On std::bad_alloc nothing changed.
    void reserve(size_type n) {
        if (n > capacity()) {
            Grow(static_cast<std::int64_t>(
                     std::min<std::uint64_t>(n, std::uint64_t{Mintow::detail::kMaxCount} + 1)),
                 false);
        }
    }
    /// Sets the count to n, as the base's SetSize: new items read as zero, items cut off are
    /// zeroed, and the block is kept when shrinking. Growth beyond the capacity takes a block of
    /// exactly n + GROWTH_SLACK slots (linear growth), invalidating every pointer. O(n) at most.
    /// On std::bad_alloc nothing changed.
    void resize(size_type n) { CBaseArray::SetSize(CheckedCount(n)); }

    /// Exchanges blocks, capacities and items with other. Allocates nothing; pointers into
    /// either array now point into the other.
    void swap(CTypedArray& other) noexcept { Exchange(other); }
    /// Exchanges the two arrays' contents, as a.swap(b).
    friend void swap(CTypedArray& a, CTypedArray& b) noexcept { a.Exchange(b); }

    /// Whether both arrays hold equal items in the same order, comparing with T's own ==
    /// (not the bytes: padding and floating-point values may differ). O(count).
    friend bool operator==(const CTypedArray& a, const CTypedArray& b) {
        return a.count == b.count && std::equal(a.begin(), a.end(), b.begin());
    }
    /// The negation of ==.
    friend bool operator!=(const CTypedArray& a, const CTypedArray& b) { return !(a == b); }

private:
    friend class Mintow::detail::TypedCommon<CTypedArray, CBaseArray, T, T*, const T*>;

    // Without a block, data is null and count 0; null + 0 is null, so begin() == end() holds.
    T* BeginPosition() const noexcept { return Items(); }
    T* EndPosition() const noexcept { return Items() + count; }

    T* Items() const noexcept { return static_cast<T*>(static_cast<void*>(CBaseArray::data)); }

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

    const T* At(std::ptrdiff_t offset) const noexcept {
        return static_cast<const T*>(static_cast<const void*>(CBaseArray::data + offset));
    }

    // Stores a copy of `source` in the free slot after the last item. The source cannot overlap
    // that slot; memmove copes with any other address in the block, as the base does.
    // The count is read once: the copy may write through a T that aliases it.
    void StoreAtEnd(const T* source) noexcept {
        const std::int32_t n = count;
        std::memmove(Items() + n, source, sizeof(T));
        count = n + 1;
    }

    // Stores a copy of `source` at `index`, 0 to count, moving the items from there up one slot
    // into a free slot, which therefore is zero and needs no clearing. `own` is the source's
    // offset in the block from OffsetOf, taken before any growth: a source among the items
    // that move is read where it moved to, as the base does.
    void ShiftAndStore(std::int32_t index, std::ptrdiff_t own, const T* source) noexcept {
        T* at = Items() + index;
        const std::size_t moved = sizeof(T) * static_cast<std::size_t>(count - index);
        std::memmove(at + 1, at, moved);
        if (own >= 0) {
            const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(sizeof(T)) * index;
            const bool shifted = own >= first && own < first + static_cast<std::ptrdiff_t>(moved);
            source = At(own + (shifted ? static_cast<std::ptrdiff_t>(sizeof(T)) : 0));
        }
        std::memmove(at, source, sizeof(T));
        ++count;
    }

    // Removes the valid item at `index` as the base's RemoveAt does.
    void RemoveValid(std::int32_t index) noexcept {
        T* at = Items() + index;
        std::memmove(at, at + 1, sizeof(T) * static_cast<std::size_t>(count - index - 1));
        --count;
        std::memset(static_cast<void*>(Items() + count), 0, sizeof(T));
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

    // A count that a 32-bit request can carry; a larger one fails as the module fails exhausted
    // memory.
    template <class Count>
    static std::int32_t CheckedCount(Count n) {
        const std::uint64_t wide = static_cast<std::uint64_t>(n);
        if (wide > static_cast<std::uint64_t>(Mintow::detail::kMaxCount)) {
            Mintow::detail::ThrowCountTooLarge();
        }
        return static_cast<std::int32_t>(wide);
    }

    void AssignCopy(const T* items, size_type n) {
        if (n > 0) {
            CBaseArray::SetData(items, static_cast<std::int32_t>(sizeof(T)), CheckedCount(n));
        }
    }

    template <class InputIt>
    void Append(InputIt first, InputIt last, std::input_iterator_tag) {
        for (; first != last; ++first) {
            push_back(*first);
        }
    }

    template <class ForwardIt>
    void Append(ForwardIt first, ForwardIt last, std::forward_iterator_tag) {
        const auto n = std::distance(first, last);
        if (n > 0) {
            reserve(static_cast<size_type>(n));
        }
        Append(first, last, std::input_iterator_tag());
    }

    void Exchange(CTypedArray& other) noexcept {
        std::swap(CBaseArray::data, other.CBaseArray::data);
        std::swap(CBaseArray::capacity, other.CBaseArray::capacity);
        std::swap(count, other.count);
    }
};

#endif
