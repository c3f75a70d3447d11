// SPDX-License-Identifier: MIT
#ifndef MINTOW_TYPEDARRAY_H
#define MINTOW_TYPEDARRAY_H

#include <Mintow/BaseArray.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

/// A CBaseArray of items of type T: the typed array every client would otherwise derive by hand.
///
/// Header-only: nothing here is exported from the module. The typed calls forward to the base's
/// item operations with the base's results, refusals and out-of-memory states (see BaseArray.h);
/// they hide the base's void* forms on purpose. operator[], begin() and end() read the block
/// directly, so indexed access and iteration cost what a raw pointer costs.
///
/// T must be trivially copyable: items are copied as raw bytes and no constructor or destructor
/// ever runs on them (new items read as zero bytes). Every slot is aligned for T: the block comes
/// from the global operator new, and slot offsets are multiples of sizeof(T), hence of alignof(T).
///
/// Invalidation: pointers, references and iterators into the array stay valid until the block is
/// replaced (growth beyond the capacity through AddItem, InsertItemAt, SetAt, ReplaceItemAt or
/// SetSize; CloneFrom or assignment into a smaller capacity; SetData) or released (RemoveAll,
/// destruction). An insertion or a removal at index i moves the items from i on, so what pointed
/// at them then points at other items; end() moves with every change of the count.
///
/// Copies: copying or assigning a CTypedArray<T> is the base's copy or assignment, sized with
/// sizeof(T).
template <class T>
class CTypedArray : public CBaseArray {
    static_assert(std::is_trivially_copyable<T>::value,
                  "CTypedArray<T> needs a trivially copyable T: items are copied as raw bytes "
                  "and no constructor or destructor runs on them");
    static_assert(sizeof(T) <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()),
                  "CTypedArray<T> needs sizeof(T) to fit the 32-bit item size");
#ifdef __STDCPP_DEFAULT_NEW_ALIGNMENT__
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "CTypedArray<T> needs a T aligned no stricter than operator new's default");
#else
    // Before C++17, operator new promises the fundamental alignment.
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "CTypedArray<T> needs a T aligned no stricter than operator new's default");
#endif

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    /// sizeof(T). Final: every typed call below relies on it.
    std::int32_t GetItemSize() const final {
        return static_cast<std::int32_t>(sizeof(T));
    }

    /// Appends a copy of `item` and returns its index. `item` may be an item of this array.
    std::int32_t AddItem(const T& item) {
        return CBaseArray::AddItem(std::addressof(item));
    }

    /// Inserts a copy of `item` at `index` (-1 for a negative index), as the base's InsertItemAt
    /// does, including the zero items an index beyond the count adds.
    std::int32_t InsertItemAt(std::int32_t index, const T& item) {
        return CBaseArray::InsertItemAt(index, std::addressof(item));
    }

    /// Overwrites the item at `index` (-1 for a negative index); an index at or beyond the count
    /// first extends the array with zero items.
    std::int32_t SetAt(std::int32_t index, const T& item) {
        return CBaseArray::SetAt(index, std::addressof(item));
    }
    /// The same as SetAt.
    std::int32_t ReplaceItemAt(std::int32_t index, const T& item) {
        return CBaseArray::ReplaceItemAt(index, std::addressof(item));
    }

    /// Copies the item at `index` into `item` and returns `index`; for an invalid index sets
    /// `item` to zero bytes and returns -1.
    std::int32_t GetItemAt(std::int32_t index, T& item) const {
        return CBaseArray::GetItemAt(index, std::addressof(item));
    }

    /// The item at `index` in place, or null for an invalid index.
    T* GetItemDataAddress(std::int32_t index) {
        return static_cast<T*>(CBaseArray::GetItemDataAddress(index));
    }
    const T* GetItemDataAddress(std::int32_t index) const {
        return static_cast<const T*>(CBaseArray::GetItemDataAddress(index));
    }

    /// The item at `index`, unchecked: the caller keeps 0 <= index < GetCount().
    T& operator[](std::int32_t index) {
        return Items()[index];
    }
    const T& operator[](std::int32_t index) const {
        return Items()[index];
    }

    /// The items as a range; begin() == end() when the array is empty, with or without a block.
    T* begin() {
        return Items();
    }
    T* end() {
        return Items() + count;
    }
    const T* begin() const {
        return Items();
    }
    const T* end() const {
        return Items() + count;
    }

private:
    // Without a block, data is null and count 0; null + 0 is null, so begin() == end() holds.
    T* Items() {
        return static_cast<T*>(static_cast<void*>(data));
    }
    const T* Items() const {
        return static_cast<const T*>(static_cast<const void*>(data));
    }
};

#endif
