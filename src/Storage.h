// SPDX-License-Identifier: MIT
// Internal to the library: the one size limit, the one way the containers take and give back
// memory, the holder that owns a block while a step may still fail, the byte moves, and the test
// the sources' layout assertions share.
// Everything here is inline and hidden by the build's default visibility: none of it is a name of
// the module.
// The sources include it before the public headers. MinGW-w64's g++ exports from the DLL the
// type_info of each class defined after a dllexport class in the same source; defined first, the
// standard exceptions and OutOfMemory stay out of the module's exports.
#ifndef MINTOW_SRC_STORAGE_H
#define MINTOW_SRC_STORAGE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace Mintow::detail {

// Counts, indices, slot counts and byte sizes are all signed 32-bit values: this bounds each of
// them.
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The one test against that limit, made in 64 bits on what a request needs before anything is
// allocated.
constexpr bool Fits32(std::int64_t value) {
    return value >= 0 && value <= kMax32;
}

// The byte size of a block of `slots` slots of itemSize bytes. Formed in 64 bits, where the product
// of two 32-bit values cannot overflow; Allocate then tests it with Fits32.
constexpr std::int64_t BlockBytes(std::int32_t slots, std::int32_t itemSize) {
    return std::int64_t{slots} * itemSize;
}

// Whether a published class takes the room of the mirror struct that spells its layout; the
// sources check the field offsets beside it.
template <class Class, class Layout>
constexpr bool SameFootprint() {
    return sizeof(Class) == sizeof(Layout) && alignof(Class) == alignof(Layout);
}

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
    if (!Fits32(bytes)) {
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

// Owns one block while a step that may still fail runs, so that a throw gives the block back.
// Each path that gets through says what becomes of it: Release() gives it back now, Keep() hands
// it on to an owner that has taken it over. What is still held when the holder goes, which
// happens only when a throw unwinds past it, is released.
class HeldBlock {
public:
    explicit HeldBlock(void* held) noexcept : block(held) {}
    HeldBlock(const HeldBlock&) = delete;
    HeldBlock& operator=(const HeldBlock&) = delete;
    ~HeldBlock() { Mintow::detail::Release(block); }

    // The block held, or null.
    void* Get() const noexcept { return block; }

    void Release() noexcept {
        Mintow::detail::Release(block);
        block = nullptr;
    }

    void Keep() noexcept { block = nullptr; }

private:
    void* block;
};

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

} // namespace Mintow::detail

#endif
