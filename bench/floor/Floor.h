// SPDX-License-Identifier: MIT
// The floor of each benchmark workload: what the containers' contract prescribes, written out by
// hand with no container around it, and nothing else. That is the allocations and the
// memcpy/memmove/memset calls, the 32-bit checks before each allocation, one call per array
// operation to the item size that the client's class supplies (the array stores none), and one
// call across the module boundary per step of a client's list walk (a node's links are reached
// through the exported GetNext and GetPrev). It is built as a shared library of its own, linked
// as the library is, so that each call crosses a module boundary as a call into Mintow does.
#ifndef MINTOW_BENCH_FLOOR_H
#define MINTOW_BENCH_FLOOR_H

#include <cstdint>
#include <limits>

#define FLOOR_API __attribute__((visibility("default")))

namespace benchfloor {

/// The most items, slots, nodes or bytes of a block: the contract's signed 32-bit limit.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

/// A block of item slots; free slots are kept zero, growth is by the requested count + 10. The
/// item size comes from the client's override, asked once by every operation that needs it.
class Array {
public:
    virtual std::int32_t GetItemSize() const = 0;

    unsigned char* data = nullptr;
    std::int32_t capacity = 0;
    std::int32_t count = 0;

protected:
    Array() = default;
    Array(const Array&) = default;
    Array& operator=(const Array&) = default;
    ~Array() = default;
};

/// Copies item `index` into `buffer`, or zeroes `buffer` for an invalid index.
FLOOR_API std::int32_t GetItemAt(const Array& array, std::int32_t index, void* buffer);
/// Overwrites item `index` within the count; -1 for an index outside it.
FLOOR_API std::int32_t SetAt(Array& array, std::int32_t index, const void* item);
/// Appends one item, growing to exactly count + 1 + 10 slots when the block is full.
FLOOR_API std::int32_t AddItem(Array& array, const void* item);
/// Inserts one item at `index` (0 to count), growing like AddItem when the block is full.
FLOOR_API std::int32_t InsertItemAt(Array& array, std::int32_t index, const void* item);
/// Removes item `index`, moving the rest down and zeroing the slot that falls free.
FLOOR_API std::int32_t RemoveAt(Array& array, std::int32_t index);
/// Sets the count to n (above the capacity: one block of n + 10 zeroed slots; below the count:
/// the slots cut off are zeroed).
FLOOR_API void SetSize(Array& array, std::int32_t n);
/// Releases the block.
FLOOR_API void RemoveAll(Array& array);

/// A node as the library lays one out: the links, then the payload.
struct Node {
    Node* prev;
    Node* next;
    void* data;
};

/// A doubly linked list whose nodes each own a separately allocated copy of one item.
struct List {
    Node* header = nullptr;
    Node* tail = nullptr;
    std::int32_t itemSize = 0;
    std::int32_t count = 0;
};

/// Links a new node (two allocations: the node, then its payload) after `node`, or at the front
/// for a null `node`.
FLOOR_API Node* InsertItemAfter(List& list, Node* node, const void* item);
/// The node after `node`, or null: a client walks the list through this call.
FLOOR_API Node* GetNext(const Node* node);
/// The node before `node`, or null.
FLOOR_API Node* GetPrev(const Node* node);
/// Copies the payload of `node` into `buffer`.
FLOOR_API void GetItemData(const List& list, const Node* node, void* buffer);
/// Unlinks and releases `node` (two releases).
FLOOR_API std::int32_t RemoveItem(List& list, Node* node);
/// Releases every node, from the tail.
FLOOR_API void RemoveAll(List& list);

} // namespace benchfloor

#endif
