// SPDX-License-Identifier: MIT
#include "Floor.h"

#include <cstring>
#include <limits>
#include <new>

namespace benchfloor {

namespace {

// Both factors are widened before the multiplication, so the product is not formed in 32 bits. The
// casts are to an unsigned type, so callers must pass values that are not negative.
inline std::size_t Bytes(std::int64_t slots, std::int32_t itemSize) {
    return static_cast<std::size_t>(slots) * static_cast<std::size_t>(itemSize);
}

// Copies and fills of one computed length. An item size of 0 is valid, and a caller's buffer
// for it may then be null, which the C library functions do not accept: a zero length makes no
// call.
inline void Move(void* to, const void* from, std::size_t bytes) {
    if (bytes != 0) {
        std::memmove(to, from, bytes);
    }
}

// For regions that cannot overlap; shifts inside one block go through Move.
inline void Copy(void* to, const void* from, std::size_t bytes) {
    if (bytes != 0) {
        std::memcpy(to, from, bytes);
    }
}

inline void Zero(void* to, std::size_t bytes) {
    if (bytes != 0) {
        std::memset(to, 0, bytes);
    }
}

// The allocation the library prescribes for itself: a size that does not fit 32 bits fails like
// exhausted memory, then the global allocator's nothrow form, with a failure turned into the
// exception.
void* Take(std::int64_t bytes) {
    // The product arrives in 64 bits: two 32-bit factors cannot overflow it, so the limit is
    // tested on the true size.
    if (bytes < 0 || bytes > kMaxCount) {
        throw std::bad_alloc();
    }
    void* block = ::operator new(static_cast<std::size_t>(bytes), std::nothrow);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// The one growth step: a block of exactly `slots` slots, the items copied across and every slot
// beyond them zeroed.
void Grow(Array& array, std::int64_t slots, std::int32_t s) {
    // Checked apart from the byte size, because the capacity is stored in 32 bits and an item size
    // of 0 would pass the byte check with too many slots.
    if (slots > kMaxCount) {
        throw std::bad_alloc();
    }
    // Take throws before the array is touched, so a failed growth leaves block, capacity and count
    // as they were.
    auto* block = static_cast<unsigned char*>(Take(slots * s));
    if (array.data != nullptr) {
        Copy(block, array.data, Bytes(array.count, s));
    }
    Zero(block + Bytes(array.count, s), Bytes(slots - array.count, s));
    ::operator delete(array.data);
    array.data = block;
    array.capacity = static_cast<std::int32_t>(slots);
}

} // namespace

std::int32_t GetItemAt(const Array& array, std::int32_t index, void* buffer) {
    const std::int32_t s = array.GetItemSize();
    // The item size is fetched before this test because the refused path needs it too, to know how
    // much of the buffer to zero.
    if (index < 0 || index >= array.count) {
        Zero(buffer, Bytes(1, s));
        return -1;
    }
    Move(buffer, array.data + Bytes(index, s), Bytes(1, s));
    return index;
}

std::int32_t SetAt(Array& array, std::int32_t index, const void* item) {
    if (index < 0 || index >= array.count) {
        return -1;
    }
    const std::int32_t s = array.GetItemSize();
    Move(array.data + Bytes(index, s), item, Bytes(1, s));
    return index;
}

std::int32_t AddItem(Array& array, const void* item) {
    const std::int32_t s = array.GetItemSize();
    const std::int32_t n = array.count;
    if (n == array.capacity) {
        // Widened before adding, so a count near the 32-bit limit reaches the check in Grow
        // instead of overflowing. From empty, the capacity goes 0, 11, 22.
        Grow(array, std::int64_t{n} + 11, s);
    }
    Copy(array.data + Bytes(n, s), item, Bytes(1, s));
    array.count = n + 1;
    return n;
}

std::int32_t InsertItemAt(Array& array, std::int32_t index, const void* item) {
    const std::int32_t n = array.count;
    // An index equal to the count is accepted and appends: the move below then covers zero bytes.
    if (index < 0 || index > n) {
        return -1;
    }
    const std::int32_t s = array.GetItemSize();
    if (n == array.capacity) {
        Grow(array, std::int64_t{n} + 11, s);
    }
    // Computed after Grow, which replaces the block. With 5 items and index 2, slots 2 to 4 move
    // to 3 to 5; the ranges overlap, hence Move.
    unsigned char* at = array.data + Bytes(index, s);
    Move(at + s, at, Bytes(n - index, s));
    Copy(at, item, Bytes(1, s));
    array.count = n + 1;
    return index;
}

std::int32_t RemoveAt(Array& array, std::int32_t index) {
    if (index < 0 || index >= array.count) {
        // A refused index returns the unchanged count, not -1 as in the other operations.
        return array.count;
    }
    const std::int32_t s = array.GetItemSize();
    unsigned char* at = array.data + Bytes(index, s);
    // With 5 items and index 1, slots 2 to 4 move down to 1 to 3, and slot 4, now addressed by the
    // lowered count, is zeroed.
    Move(at, at + s, Bytes(array.count - index - 1, s));
    --array.count;
    Zero(array.data + Bytes(array.count, s), Bytes(1, s));
    return array.count;
}

void SetSize(Array& array, std::int32_t n) {
    // A count raised within the capacity needs no writing, since free slots are already zero. Grow
    // must still see the old count, which tells it how many items to copy.
    if (n > array.capacity) {
        Grow(array, std::int64_t{n} + 10, array.GetItemSize());
    } else if (n < array.count) {
        const std::int32_t s = array.GetItemSize();
        Zero(array.data + Bytes(n, s), Bytes(array.count - n, s));
    }
    array.count = n;
}

void RemoveAll(Array& array) {
    ::operator delete(array.data);
    array.data = nullptr;
    array.capacity = 0;
    array.count = 0;
}

Node* InsertItemAfter(List& list, Node* node, const void* item) {
    if (list.count == kMaxCount) {
        throw std::bad_alloc();
    }
    auto* created = static_cast<Node*>(Take(sizeof(Node)));
    // Nothing is linked until both allocations succeed, so a failure here frees the node and
    // leaves the list unchanged.
    try {
        created->data = Take(list.itemSize);
    } catch (...) {
        ::operator delete(created);
        throw;
    }
    Copy(created->data, item, Bytes(1, list.itemSize));
    // Read before the links are rewritten. In an empty list both neighbours are null, so header
    // and tail both become the new node.
    Node* following = node != nullptr ? node->next : list.header;
    created->prev = node;
    created->next = following;
    (node != nullptr ? node->next : list.header) = created;
    (following != nullptr ? following->prev : list.tail) = created;
    ++list.count;
    return created;
}

Node* GetNext(const Node* node) {
    return node->next;
}

Node* GetPrev(const Node* node) {
    return node->prev;
}

void GetItemData(const List& list, const Node* node, void* buffer) {
    Move(buffer, node->data, Bytes(1, list.itemSize));
}

// The node must belong to this list. A missing neighbour means an end of the list, so removing the
// only node sets header and tail to null.
std::int32_t RemoveItem(List& list, Node* node) {
    (node->prev != nullptr ? node->prev->next : list.header) = node->next;
    (node->next != nullptr ? node->next->prev : list.tail) = node->prev;
    ::operator delete(node->data);
    ::operator delete(node);
    return --list.count;
}

void RemoveAll(List& list) {
    for (Node* node = list.tail; node != nullptr;) {
        // Saved first, because the node is freed before the loop steps on.
        Node* before = node->prev;
        ::operator delete(node->data);
        ::operator delete(node);
        node = before;
    }
    // The item size stays, so the emptied list can be filled again.
    list.header = nullptr;
    list.tail = nullptr;
    list.count = 0;
}

} // namespace benchfloor
