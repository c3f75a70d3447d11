// SPDX-License-Identifier: MIT
// What the hand-written rows of Typed.cpp and Std.cpp allocate with: blocks from the global
// allocator taken as the library takes them, and the growth step of an array whose free slots are
// kept zero.
#ifndef MINTOW_BENCH_BYHAND_H
#define MINTOW_BENCH_BYHAND_H

#include "floor/Floor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace bench {

/// `bytes` from the global allocator, in its nothrow form with a throw of our own, as the library
/// asks for a block.
inline void* Take(std::size_t bytes) {
    void* block = ::operator new(bytes, std::nothrow);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

/// A block of exactly `slots` slots holding the first `count` items of `items`, the rest zero;
/// `items` is released. A block beyond the 32-bit limit fails as exhausted memory. Out of line, as
/// the containers' growth is.
template <class T>
[[gnu::noinline]] T* Regrow(T* items, std::int32_t count, std::int64_t slots) {
    if (slots > benchfloor::kMaxCount / static_cast<std::int64_t>(sizeof(T))) {
        throw std::bad_alloc();
    }
    auto* block = static_cast<T*>(Take(static_cast<std::size_t>(slots) * sizeof(T)));
    if (count != 0) {
        std::memcpy(static_cast<void*>(block), items, static_cast<std::size_t>(count) * sizeof(T));
    }
    std::memset(static_cast<void*>(block + count), 0,
                static_cast<std::size_t>(slots - count) * sizeof(T));
    ::operator delete(items);
    return block;
}

} // namespace bench

#endif
