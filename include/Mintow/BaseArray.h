// SPDX-License-Identifier: MIT
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201103L
#error "Mintow needs C++11 or later"
#else // the rest of the header: an older mode gets the one line above, nothing after it
#ifndef MINTOW_BASEARRAY_H
#define MINTOW_BASEARRAY_H

#include <Mintow/Export.h>

#include <cstdint>

/// A growable array of fixed-size items held as raw bytes in one contiguous block.
///
/// Client modules derive typed arrays from it: the derived class overrides GetItemSize with the
/// size of its item (it must return the same value, 0 or more, for the array's whole life) and
/// offers typed calls that forward to the protected item operations. A plain CBaseArray has item
/// size 0: it counts items but stores no bytes.
///
/// Terms used below: s is GetItemSize(); slot i is the s bytes at byte i * s of the block; the
/// free slots are those from GetCount() to the capacity - 1. An index is valid when
/// 0 <= index < GetCount().
///
/// Guarantees that every operation keeps:
/// - every byte of every free slot is zero, so items created by growth read as zero bytes and
///   nothing of a removed item survives in the block;
/// - growth is linear: a request beyond the capacity replaces the block by one of exactly the
///   requested count + GROWTH_SLACK slots; nothing but RemoveAll, SetData and a failed CloneFrom
///   or SetData ever lowers the capacity;
/// - items are moved as bytes; no constructor or destructor ever runs on them.
///
/// \anchor array_out_of_memory
/// Out of memory: the only exception any member lets out is std::bad_alloc, whose what() reads
/// "bad allocation". It is thrown when the allocator fails and when a slot or byte count that a
/// request needs does not fit in a signed 32-bit integer. Each operation below states the state
/// it leaves behind.
///
/// Pointers from GetData and GetItemDataAddress stay valid until the block is replaced (growth
/// beyond the capacity, CloneFrom or assignment into a smaller capacity, SetData) or released
/// (RemoveAll, destruction). Items move within the block when items before them are inserted or
/// removed.
///
/// \anchor array_item_aliasing
/// For the protected item operations (AddItem, InsertItemAt, SetAt, ReplaceItemAt, GetItemAt):
/// `item` points to s readable bytes. It may be one of this array's own items,
/// GetItemDataAddress(i) for a valid i: the value that item had when the call began is stored,
/// also when the call replaces the block or shifts items. Other addresses inside the block (a
/// free slot, a place between slot boundaries) are not items and are not supported. `buffer` has
/// room for s bytes and may be an item of this array.
///
/// Not thread-safe: callers serialise all access to one array.
///
/// \par Example
/// A typed array derived by hand: it supplies the item size and wraps the item operations.
/// \snippet main.cpp derived array
class MINTOW_EXPORT CBaseArray {
public:
    /// \name Growth
    /// @{

    /// The number of free slots, 10, that every growth beyond the capacity adds: a request for n
    /// items in an array of smaller capacity takes a block of n + GROWTH_SLACK slots.
    enum : std::int32_t { GROWTH_SLACK = 10 };
    /// @}

    /// \name Construction, copying and destruction
    /// @{

    /// An empty array with no block. Allocates nothing.
    CBaseArray();

    /// A copy that owns a block of its own with other's capacity and items, sized with other's
    /// GetItemSize(). A source without a block gives a copy without one. Throws std::bad_alloc
    /// when the block cannot be had.
    CBaseArray(const CBaseArray& other);

    /// Releases the block.
    virtual ~CBaseArray();

    /// Makes this array's items a copy of other's, as CloneFrom(&other) does, but allocates any
    /// new block before releasing the old one: on std::bad_alloc this array is exactly as it was.
    /// Assigning an array to itself changes nothing.
    CBaseArray& operator=(const CBaseArray& other);
    /// @}

    /// \name Item size and contents
    /// @{

    /// The size of one item in bytes; 0 in the base class. Each operation asks for it at most
    /// once (the copy constructor asks other), so an override need not be cheap.
    virtual std::int32_t GetItemSize() const;

    /// The block, or null while the array holds none.
    void* GetData() const;

    /// The number of items.
    std::int32_t GetCount() const;
    /// The number of items (the same as GetCount).
    std::int32_t GetSize() const;
    /// @}

    /// \name Changing the items
    /// @{

    /// Sets the number of items and returns the count afterwards.
    /// - newSize < 0: refused; returns the unchanged count.
    /// - newSize == count: nothing happens.
    /// - newSize > capacity: the block is replaced by one of newSize + GROWTH_SLACK slots; the
    ///   items are copied across and the new items are zero. On std::bad_alloc nothing changed.
    /// - otherwise: no allocation; new items read as zero, and items cut off are zeroed.
    /// The capacity never shrinks.
    std::int32_t SetSize(std::int32_t newSize);

    /// Makes this array's items a copy of source's count * s bytes (s being this array's item
    /// size) and returns 1. The block stays when the capacity holds source's count; otherwise it
    /// is released first and a block of source's count + GROWTH_SLACK slots taken. Slots beyond
    /// the new count are zeroed. On std::bad_alloc the array has no block and no items, as after
    /// RemoveAll. Cloning an array into itself changes nothing.
    /// Caller: source's items have this array's item size.
    int CloneFrom(const CBaseArray* source);

    /// Replaces the block by a copy of bytesPerItem * itemCount bytes from `block`, exactly that
    /// size with no free slot: count and capacity both become itemCount. A negative bytesPerItem
    /// or itemCount is refused: nothing changes. The old block is released before the new one is
    /// taken (unless `block` lies inside it, in which case it is read first); on std::bad_alloc
    /// the array has no block and no items, as after RemoveAll.
    /// Caller: bytesPerItem equals GetItemSize(); `block` holds the bytes it claims.
    void SetData(const void* block, std::int32_t bytesPerItem, std::int32_t itemCount);

    /// Removes the item at `index`, moving the items after it down one slot and zeroing the slot
    /// that falls free. Returns the count afterwards; an invalid index changes nothing. The block
    /// and the capacity stay.
    std::int32_t RemoveAt(std::int32_t index);

    /// Releases the block: no block, no items, capacity 0.
    void RemoveAll();
    /// @}

protected:
    /// \name Item operations for derived arrays
    /// A derived typed array wraps these in typed calls; `item` and `buffer` follow
    /// \ref array_item_aliasing "the aliasing rule".
    /// @{

    /// Appends a copy of the item at `item` (GetItemSize() bytes) and returns its index, the
    /// count before the call.
    /// On std::bad_alloc nothing changed.
    /// \par Aliasing
    /// `item` may be an item of this array; its value before the call is appended, also when
    /// the block is replaced (\ref array_item_aliasing "the rule").
    std::int32_t AddItem(const void* item);

    /// Inserts a copy of `item` at `index` and returns `index`; a negative index is refused with
    /// -1. Items from `index` on move up one slot. An index beyond the count first appends one
    /// zero item, then extends the array with zero items up to `index`: if the second growth
    /// fails with std::bad_alloc, the first stands (one zero item more than before); if the
    /// first fails, nothing changed.
    /// \par Aliasing
    /// `item` may be an item of this array, also one that the insertion moves; its value before
    /// the call is inserted (\ref array_item_aliasing "the rule").
    std::int32_t InsertItemAt(std::int32_t index, const void* item);

    /// Overwrites the item at `index` with a copy of `item` and returns `index`; a negative index
    /// is refused with -1. An index at or beyond the count extends the array with zero items up
    /// to `index`. On std::bad_alloc nothing changed.
    /// \par Aliasing
    /// `item` may be an item of this array, also the one it overwrites; its value before the call
    /// is stored, also when the array grows (\ref array_item_aliasing "the rule").
    std::int32_t SetAt(std::int32_t index, const void* item);
    /// The same as SetAt. \copydoc SetAt
    std::int32_t ReplaceItemAt(std::int32_t index, const void* item);

    /// Copies the item at `index` into `buffer` and returns `index`; for an invalid index fills
    /// the first GetItemSize() bytes of `buffer` with zero and returns -1.
    /// \par Aliasing
    /// `buffer` may be an item of this array (\ref array_item_aliasing "the rule").
    std::int32_t GetItemAt(std::int32_t index, void* buffer) const;

    /// The address of the item at `index` in place, or null for an invalid index. With s == 0
    /// every valid index gives the block's address.
    void* GetItemDataAddress(std::int32_t index) const;
    /// @}

    // The published layout, left out of the reference: the members above keep the guarantees.
    /// \cond MINTOW_LAYOUT
    unsigned char* data;   ///< the block, owned; null while the array holds none
    std::int32_t capacity; ///< item slots in the block
    std::int32_t count;    ///< items in use, in slots 0 to count - 1
    /// \endcond

private:
    /// Releases the block and nulls `data`, leaving capacity and count as they were. No member
    /// calls it.
    void Free();
};

#endif
#endif
