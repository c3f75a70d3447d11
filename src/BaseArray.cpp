// SPDX-License-Identifier: MIT
// The item array. CBaseArray is exported whole, so every member it declares, private and static
// ones included, is an exported name: a helper made a member would widen the module's interface.
// The helpers are therefore free functions in the anonymous namespace below, and since they have
// no access to the protected fields, the members pass them the fields they change (data,
// capacity, count) by reference, together with the item size the member asked for once.
// Before the public header: see Storage.h.
#include "Storage.h"

#include <Mintow/BaseArray.h>

#include <cstddef>
#include <cstdint>

using Mintow::detail::Allocate;
using Mintow::detail::CopyBytes;
using Mintow::detail::HeldBlock;
using Mintow::detail::MoveBytes;
using Mintow::detail::Release;
using Mintow::detail::ZeroBytes;

namespace {

using Byte = unsigned char;

// Every block holds at most kMax32 bytes (Allocate checks), so offsets of slots within the
// capacity cannot overflow once widened.
inline std::size_t Bytes(std::int64_t slots, std::int32_t itemSize) {
    return static_cast<std::size_t>(slots) * static_cast<std::size_t>(itemSize);
}

inline Byte* Slot(Byte* block, std::int64_t index, std::int32_t itemSize) {
    return block + Bytes(index, itemSize);
}

// Whether p lies in the `bytes` bytes from `start`; unrelated addresses compare safely as integers.
inline bool Within(const void* p, const void* start, std::size_t bytes) {
    return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(start) < bytes;
}

// Zeroes slots first to end - 1.
inline void ZeroSlots(Byte* block, std::int64_t first, std::int64_t end, std::int32_t itemSize) {
    ZeroBytes(Slot(block, first, itemSize), Bytes(end - first, itemSize));
}

// The capacity of a block that replaces one too small for n items: n + GROWTH_SLACK slots, a
// count like any other, so one beyond kMax32 fails like exhausted memory.
std::int32_t GrowthSlots(std::int64_t n) {
    const std::int64_t slots = n + CBaseArray::GROWTH_SLACK;
    if (!Mintow::detail::Fits32(slots)) {
        Mintow::detail::ThrowOutOfMemory();
    }
    return static_cast<std::int32_t>(slots);
}

// Every block of the array comes from here, uninitialised.
Byte* AllocateSlots(std::int32_t slots, std::int32_t itemSize) {
    return static_cast<Byte*>(Allocate(Mintow::detail::BlockBytes(slots, itemSize)));
}

// The one growth step. Sets the count to newSize (0 or more); beyond the capacity the block is
// replaced by one of newSize + GROWTH_SLACK slots, allocated before anything changes. The
// replaced block is handed back, not released.
Byte* Resize(Byte*& data, std::int32_t& capacity, std::int32_t& count, std::int64_t newSize,
             std::int32_t itemSize) {
    Byte* replaced = nullptr;
    if (newSize > capacity) {
        const std::int32_t slots = GrowthSlots(newSize);
        Byte* block = AllocateSlots(slots, itemSize);
        CopyBytes(block, data, Bytes(count, itemSize));
        ZeroSlots(block, count, slots, itemSize);
        replaced = data;
        data = block;
        capacity = slots;
    } else if (newSize < count) {
        ZeroSlots(data, newSize, count, itemSize);
    }
    count = static_cast<std::int32_t>(newSize);
    return replaced;
}

// The growth path of AddItem and SetAt, out of line so that their common case, a slot within
// the capacity, saves and restores no more registers than it uses: grows the array to newSize
// items and stores `item` in slot `index`. The item may lie in the replaced block, which is
// therefore released only after the copy.
[[gnu::noinline]] void GrowAndStore(Byte*& data, std::int32_t& capacity, std::int32_t& count,
                                    std::int64_t newSize, std::int32_t itemSize, std::int32_t index,
                                    const void* item) {
    Byte* replaced = Resize(data, capacity, count, newSize, itemSize);
    MoveBytes(Slot(data, index, itemSize), item, Bytes(1, itemSize));
    Release(replaced);
}

// Makes the array hold a copy of n items. When the capacity is below n the block is replaced by
// one of n + GROWTH_SLACK slots, allocated before the old one is released, so a failure changes
// nothing.
void AssignItems(Byte*& data, std::int32_t& capacity, std::int32_t& count, const Byte* items,
                 std::int32_t n, std::int32_t itemSize) {
    if (capacity < n) {
        const std::int32_t slots = GrowthSlots(n);
        Byte* block = AllocateSlots(slots, itemSize);
        Release(data);
        data = block;
        capacity = slots;
    }
    MoveBytes(data, items, Bytes(n, itemSize));
    ZeroSlots(data, n, capacity, itemSize);
    count = n;
}

// The layout clients are compiled against (the virtual table pointer, then the fields in order):
// 24 bytes on x86-64 and 64-bit Windows, the fields at 8, 16 and 20. The class is checked against
// it in the constructor below, where the protected fields may be named, so that a field moved,
// retyped, added or removed fails every build rather than only the ABI comparison.
struct ArrayLayout {
    const void* vtable;
    unsigned char* data;
    std::int32_t capacity;
    std::int32_t count;
};

} // namespace

CBaseArray::CBaseArray() : data(nullptr), capacity(0), count(0) {
    static_assert(Mintow::detail::SameFootprint<CBaseArray, ArrayLayout>(),
                  "CBaseArray's size is part of the published layout");
    // offsetof on a class with a virtual table is conditionally supported; g++ and clang support
    // it for classes without virtual bases and warn that the answer is the ABI's, which is the
    // point here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(CBaseArray, data) == offsetof(ArrayLayout, data) &&
                      offsetof(CBaseArray, capacity) == offsetof(ArrayLayout, capacity) &&
                      offsetof(CBaseArray, count) == offsetof(ArrayLayout, count),
                  "CBaseArray's fields are part of the published layout");
#pragma GCC diagnostic pop
}

CBaseArray::CBaseArray(const CBaseArray& other) : data(nullptr), capacity(0), count(0) {
    if (other.data == nullptr) {
        return;
    }
    const std::int32_t s = other.GetItemSize();
    data = AllocateSlots(other.capacity, s);
    // The source's free slots are zero, so copying every slot keeps them zero here.
    CopyBytes(data, other.data, Bytes(other.capacity, s));
    capacity = other.capacity;
    count = other.count;
}

CBaseArray::~CBaseArray() {
    Release(data);
}

CBaseArray& CBaseArray::operator=(const CBaseArray& other) {
    if (this != &other) {
        AssignItems(data, capacity, count, other.data, other.count, GetItemSize());
    }
    return *this;
}

std::int32_t CBaseArray::GetItemSize() const {
    return 0;
}

void* CBaseArray::GetData() const {
    return data;
}

std::int32_t CBaseArray::GetCount() const {
    return count;
}

std::int32_t CBaseArray::GetSize() const {
    return count;
}

std::int32_t CBaseArray::SetSize(std::int32_t newSize) {
    if (newSize >= 0 && newSize != count) {
        Release(Resize(data, capacity, count, newSize, GetItemSize()));
    }
    return count;
}

int CBaseArray::CloneFrom(const CBaseArray* source) {
    // Unlike assignment, a clone that needs a larger block gives up the old one first: a failure
    // leaves the array as RemoveAll does.
    if (capacity < source->count) {
        RemoveAll();
    }
    AssignItems(data, capacity, count, source->data, source->count, GetItemSize());
    return 1;
}

void CBaseArray::SetData(const void* block, std::int32_t bytesPerItem, std::int32_t itemCount) {
    if (bytesPerItem < 0 || itemCount < 0) {
        return;
    }
    // A source inside the current block must be read before that block goes: `old` holds it
    // until the copy, and RemoveAll then only forgets it. A failure leaves no block either way.
    const bool inside = data != nullptr && Within(block, data, Bytes(capacity, bytesPerItem));
    HeldBlock old(inside ? data : nullptr);
    if (inside) {
        data = nullptr;
    }
    RemoveAll();
    data = AllocateSlots(itemCount, bytesPerItem);
    CopyBytes(data, block, Bytes(itemCount, bytesPerItem));
    capacity = itemCount;
    count = itemCount;
    old.Release();
}

std::int32_t CBaseArray::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= count) {
        return count;
    }
    const std::int32_t s = GetItemSize();
    Byte* at = Slot(data, index, s);
    MoveBytes(at, at + s, Bytes(count - index - 1, s));
    --count;
    ZeroSlots(data, count, std::int64_t{count} + 1, s);
    return count;
}

void CBaseArray::RemoveAll() {
    Release(data);
    data = nullptr;
    capacity = 0;
    count = 0;
}

std::int32_t CBaseArray::AddItem(const void* item) {
    const std::int32_t s = GetItemSize();
    const std::int32_t n = count;
    if (n < capacity) {
        // Growth within the capacity: the new slot is free, hence already zero.
        count = n + 1;
        MoveBytes(Slot(data, n, s), item, Bytes(1, s));
    } else {
        GrowAndStore(data, capacity, count, std::int64_t{n} + 1, s, n, item);
    }
    return n;
}

std::int32_t CBaseArray::InsertItemAt(std::int32_t index, const void* item) {
    if (index < 0) {
        return -1;
    }
    const std::int32_t s = GetItemSize();
    const std::int32_t n = count;
    // The item may lie in a block replaced by either growth, so both are released after the
    // copy; if the second growth fails, the first stands and its replaced block goes.
    HeldBlock grown(Resize(data, capacity, count, std::int64_t{n} + 1, s));
    const Byte* source = static_cast<const Byte*>(item);
    Byte* regrown = nullptr;
    if (index < n) {
        Byte* at = Slot(data, index, s);
        const std::size_t moved = Bytes(n - index, s);
        // An item in the range being shifted moves up one slot with it; one in a replaced block
        // stays where it is.
        if (grown.Get() == nullptr && Within(source, at, moved)) {
            source += s;
        }
        MoveBytes(at + s, at, moved);
    } else if (index > n) {
        regrown = Resize(data, capacity, count, std::int64_t{index} + 1, s);
    }
    MoveBytes(Slot(data, index, s), source, Bytes(1, s));
    Release(regrown);
    grown.Release();
    return index;
}

std::int32_t CBaseArray::SetAt(std::int32_t index, const void* item) {
    if (index < 0) {
        return -1;
    }
    const std::int32_t s = GetItemSize();
    if (index < count) {
        MoveBytes(Slot(data, index, s), item, Bytes(1, s));
    } else {
        GrowAndStore(data, capacity, count, std::int64_t{index} + 1, s, index, item);
    }
    return index;
}

std::int32_t CBaseArray::ReplaceItemAt(std::int32_t index, const void* item) {
    return SetAt(index, item);
}

std::int32_t CBaseArray::GetItemAt(std::int32_t index, void* buffer) const {
    const std::int32_t s = GetItemSize();
    if (index < 0 || index >= count) {
        ZeroBytes(buffer, Bytes(1, s));
        return -1;
    }
    MoveBytes(buffer, Slot(data, index, s), Bytes(1, s));
    return index;
}

void* CBaseArray::GetItemDataAddress(std::int32_t index) const {
    if (index < 0 || index >= count) {
        return nullptr;
    }
    return Slot(data, index, GetItemSize());
}

void CBaseArray::Free() {
    Release(data);
    data = nullptr;
}
