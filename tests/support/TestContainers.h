// SPDX-License-Identifier: MIT
// Test doubles that open the protected parts of the containers, and helpers to make and compare
// items as bytes.
#ifndef MINTOW_TESTS_TESTCONTAINERS_H
#define MINTOW_TESTS_TESTCONTAINERS_H

#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>

#include <cstdint>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

/// An item of `size` bytes, distinct for each `value` and with no zero byte.
inline Bytes Item(int value, std::int32_t size) {
    Bytes item(static_cast<std::size_t>(size));
    for (std::size_t j = 0; j < item.size(); ++j) {
        item[j] = static_cast<unsigned char>(1 + (value * 37 + static_cast<int>(j) * 11) % 251);
    }
    return item;
}

inline Bytes Zeros(std::int32_t size) {
    return Bytes(static_cast<std::size_t>(size), 0);
}

/// A typed array of a run-time item size, its protected members made public.
class TestArray : public CBaseArray {
public:
    explicit TestArray(std::int32_t itemSize = 16) : itemSize_(itemSize) {}

    std::int32_t GetItemSize() const override {
        ++sizeCalls;
        return itemSize_;
    }

    using CBaseArray::AddItem;
    using CBaseArray::capacity;
    using CBaseArray::count;
    using CBaseArray::data;
    using CBaseArray::GetItemAt;
    using CBaseArray::GetItemDataAddress;
    using CBaseArray::InsertItemAt;
    using CBaseArray::ReplaceItemAt;
    using CBaseArray::SetAt;

    std::int32_t Add(int value) { return AddItem(Item(value, itemSize_).data()); }

    /// Every byte of slot i, read straight from the block.
    Bytes SlotBytes(std::int32_t i) const {
        const unsigned char* at = data + static_cast<std::size_t>(i) * Size();
        return Bytes(at, at + Size());
    }

    /// The items, read straight from the block.
    std::vector<Bytes> Items() const {
        std::vector<Bytes> items;
        for (std::int32_t i = 0; i < count; ++i) {
            items.push_back(SlotBytes(i));
        }
        return items;
    }

    /// Whether every byte of every free slot is zero.
    bool FreeSlotsZero() const {
        for (std::int32_t i = count; i < capacity; ++i) {
            if (SlotBytes(i) != Zeros(itemSize_)) {
                return false;
            }
        }
        return true;
    }

    std::size_t Size() const { return static_cast<std::size_t>(itemSize_); }

    mutable int sizeCalls = 0;

private:
    std::int32_t itemSize_;
};

/// Items made by Item() for each value; a negative value stands for a zero item.
inline std::vector<Bytes> Items(const std::vector<int>& values, std::int32_t size) {
    std::vector<Bytes> items;
    for (int v : values) {
        items.push_back(v < 0 ? Zeros(size) : Item(v, size));
    }
    return items;
}

/// Appends Item(0) .. Item(n - 1) to a TestArray or a TestList.
template <class Container>
void Fill(Container& container, int n) {
    for (int i = 0; i < n; ++i) {
        container.Add(i);
    }
}

/// A list whose protected fields are open to the test.
class TestList : public CBaseList {
public:
    explicit TestList(std::int32_t itemSize = 16) : CBaseList(itemSize) {}
    using CBaseList::count;
    using CBaseList::header;
    using CBaseList::itemSize;
    using CBaseList::tail;

    CListItem* Add(int value) { return AddItem(Item(value, itemSize).data()); }

    Bytes ItemOf(CListItem* node) {
        Bytes out(static_cast<std::size_t>(itemSize));
        GetItemData(node, out.data());
        return out;
    }
};

} // namespace testsupport

#endif
