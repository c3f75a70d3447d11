// SPDX-License-Identifier: MIT
// A typed array as the allocator and its block see it, for comparing it before and after a call.
#ifndef MINTOW_TESTS_ARRAYSTATE_H
#define MINTOW_TESTS_ARRAYSTATE_H

#include <Mintow/TypedArray.h>

#include <cstddef>
#include <vector>

namespace testsupport {

/// The block, its slots, every byte of them.
struct ArrayState {
    const void* block;
    std::size_t capacity;
    std::size_t size;
    std::vector<unsigned char> bytes;
    bool operator==(const ArrayState& o) const {
        return block == o.block && capacity == o.capacity && size == o.size && bytes == o.bytes;
    }
};

template <class T>
ArrayState StateOf(const CTypedArray<T>& a) {
    const auto* at = reinterpret_cast<const unsigned char*>(a.data());
    return {a.data(), a.capacity(), a.size(),
            std::vector<unsigned char>(at, at + a.capacity() * sizeof(T))};
}

} // namespace testsupport

#endif
