// SPDX-License-Identifier: MIT
// Internal to the library: the one way the containers take and give back memory.
#ifndef MINTOW_SRC_STORAGE_H
#define MINTOW_SRC_STORAGE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace mintow {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Clients catch it as std::bad_alloc; the derived type only supplies the message.
class OutOfMemory final : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

[[noreturn, gnu::noinline, gnu::cold]] inline void ThrowOutOfMemory() {
    throw OutOfMemory();
}

// The library's only call into the allocator. A size that does not fit a signed 32-bit count
// fails exactly like exhausted memory, before the allocator sees it. The nothrow form keeps the
// choice of exception ours; no new-handler is installed.
inline void* Allocate(std::int64_t bytes) {
    if (bytes < 0 || bytes > kMaxCount) {
        ThrowOutOfMemory();
    }
    void* block = ::operator new(static_cast<std::size_t>(bytes), std::nothrow);
    if (block == nullptr) {
        ThrowOutOfMemory();
    }
    return block;
}

inline void Release(void* block) noexcept {
    if (block != nullptr) {
        ::operator delete(block);
    }
}

// Byte copies and fills of a computed length; a zero length may come with a null pointer, which
// the C library functions do not accept.
inline void MoveBytes(void* to, const void* from, std::size_t bytes) noexcept {
    if (bytes != 0) {
        std::memmove(to, from, bytes);
    }
}

inline void CopyBytes(void* to, const void* from, std::size_t bytes) noexcept {
    if (bytes != 0) {
        std::memcpy(to, from, bytes);
    }
}

inline void ZeroBytes(void* to, std::size_t bytes) noexcept {
    if (bytes != 0) {
        std::memset(to, 0, bytes);
    }
}

} // namespace mintow

#endif
