// SPDX-License-Identifier: MIT
#include <Mintow/BaseArray.h>

#include "Storage.h"

#include <cstdint>

using mintow::Allocate;
using mintow::CopyBytes;
using mintow::MoveBytes;
using mintow::Release;
using mintow::ZeroBytes;

namespace {

using Byte = unsigned char;

// Every block holds at most INT32_MAX bytes (Allocate checks), so offsets of slots within the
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

Byte* AllocateSlots(std::int64_t slots, std::int32_t itemSize) {
    if (slots > mintow::kMaxCount) {
        mintow::ThrowOutOfMemory();
    }
    return static_cast<Byte*>(Allocate(slots * itemSize));
}

// Holds a replaced block until the item being stored, which may live in it, has been copied.
struct Retired {
    Byte* block = nullptr;
    Retired() = default;
    explicit Retired(Byte* replaced) : block(replaced) {}
    Retired(const Retired&) = delete;
    Retired& operator=(const Retired&) = delete;
    ~Retired() { Release(block); }
};

// The one growth step. Sets the count to newSize (0 or more); beyond the capacity the block is
// replaced by one of newSize + GROWTH_SLACK slots, allocated before anything changes. The
// replaced block is handed back, not released.
Byte* Resize(Byte*& data, std::int32_t& capacity, std::int32_t& count, std::int64_t newSize,
             std::int32_t itemSize) {
    Byte* replaced = nullptr;
    if (newSize > capacity) {
        const std::int64_t slots = newSize + CBaseArray::GROWTH_SLACK;
        Byte* block = AllocateSlots(slots, itemSize);
        CopyBytes(block, data, Bytes(count, itemSize));
        ZeroBytes(Slot(block, count, itemSize), Bytes(slots - count, itemSize));
        replaced = data;
        data = block;
        capacity = static_cast<std::int32_t>(slots);
    } else if (newSize < count) {
        ZeroBytes(Slot(data, newSize, itemSize), Bytes(count - newSize, itemSize));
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
    const Retired replaced(Resize(data, capacity, count, newSize, itemSize));
    MoveBytes(Slot(data, index, itemSize), item, Bytes(1, itemSize));
}

// Makes the array hold a copy of n items. When the capacity is below n the block is replaced by
// one of n + GROWTH_SLACK slots, allocated before the old one is released, so a failure changes
// nothing.
void AssignItems(Byte*& data, std::int32_t& capacity, std::int32_t& count, const Byte* items,
                 std::int32_t n, std::int32_t itemSize) {
    if (capacity < n) {
        const std::int64_t slots = std::int64_t{n} + CBaseArray::GROWTH_SLACK;
        Byte* block = AllocateSlots(slots, itemSize);
        Release(data);
        data = block;
        capacity = static_cast<std::int32_t>(slots);
    }
    MoveBytes(data, items, Bytes(n, itemSize));
    ZeroBytes(Slot(data, n, itemSize), Bytes(capacity - n, itemSize));
    count = n;
}

} // namespace

CBaseArray::CBaseArray() : data(nullptr), capacity(0), count(0) {}

CBaseArray::CBaseArray(const CBaseArray& other) : data(nullptr), capacity(0), count(0) {
    if (other.data == nullptr) {
        return;
    }
    const std::int64_t bytes = std::int64_t{other.capacity} * other.GetItemSize();
    data = static_cast<Byte*>(Allocate(bytes));
    // The source's free slots are zero, so copying every slot keeps them zero here.
    CopyBytes(data, other.data, static_cast<std::size_t>(bytes));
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
    const std::int64_t bytes = std::int64_t{bytesPerItem} * itemCount;
    // A source inside the current block must be read before that block goes: `old` holds it
    // until the copy, and RemoveAll then only forgets it. A failure leaves no block either way.
    const bool inside = data != nullptr && Within(block, data, Bytes(capacity, bytesPerItem));
    const Retired old(inside ? data : nullptr);
    if (inside) {
        data = nullptr;
    }
    RemoveAll();
    data = static_cast<Byte*>(Allocate(bytes));
    CopyBytes(data, block, static_cast<std::size_t>(bytes));
    capacity = itemCount;
    count = itemCount;
}

std::int32_t CBaseArray::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= count) {
        return count;
    }
    const std::int32_t s = GetItemSize();
    Byte* at = Slot(data, index, s);
    MoveBytes(at, at + s, Bytes(count - index - 1, s));
    --count;
    ZeroBytes(Slot(data, count, s), Bytes(1, s));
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
    const Retired grown(Resize(data, capacity, count, std::int64_t{n} + 1, s));
    const Byte* source = static_cast<const Byte*>(item);
    Retired regrown;
    if (index < n) {
        Byte* at = Slot(data, index, s);
        const std::size_t moved = Bytes(n - index, s);
        // An item in the range being shifted moves up one slot with it; one in a replaced block
        // stays where it is.
        if (grown.block == nullptr && Within(source, at, moved)) {
            source += s;
        }
        MoveBytes(at + s, at, moved);
    } else if (index > n) {
        regrown.block = Resize(data, capacity, count, std::int64_t{index} + 1, s);
    }
    MoveBytes(Slot(data, index, s), source, Bytes(1, s));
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
