// SPDX-License-Identifier: MIT
// Replaces every form of the global operator new and delete. Each block carries a header with
// its state, so that a release of a block that is not live stops the run, and fresh blocks are
// filled with a pattern, so that bytes the library promises to zero but does not show up.
#include "FuzzAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kLive = 0x4C495645;
constexpr std::uint32_t kDead = 0x44454144;
constexpr std::int64_t kLogSize = 4096;
// The targets bound what they ask of the library far below this; a request above it means the
// harness let a huge allocation through. The request an operation is made to fail may be larger
// (up to INT32_MAX bytes): it is failed without allocating.
constexpr std::size_t kHardLimit = std::size_t{64} << 20;

struct alignas(std::max_align_t) Header {
    std::size_t size;
    std::uint32_t state;
    std::uint32_t tracked;
};

// Read in the report hooks below, which may run in a signal handler.
volatile bool opOpen = false;
volatile std::int64_t failAt = -1;
std::int64_t requests = 0;
fuzzalloc::Request requestLog[kLogSize];
std::int64_t liveTracked = 0;

void* Place(void* raw, std::size_t offset, std::size_t size, bool tracked) {
    Header* header = reinterpret_cast<Header*>(static_cast<char*>(raw) + offset) - 1;
    header->size = size;
    header->state = kLive;
    header->tracked = tracked ? 1 : 0;
    void* block = header + 1;
    std::memset(block, 0xA5, size);
    return block;
}

// One request: decides failure, logs it, and gives back the user block (or null).
void* Allocate(std::size_t size, std::size_t alignment) {
    const bool tracked = opOpen;
    std::int64_t number = -1;
    if (tracked) {
        number = requests++;
        if (number < kLogSize) {
            requestLog[number] = {size, nullptr};
        }
        if (number == failAt) {
            return nullptr;
        }
        if (size > kHardLimit) {
            std::fputs("fuzz allocator: request beyond the harness limit\n", stderr);
            __builtin_trap();
        }
    }
    void* block = nullptr;
    if (alignment <= alignof(Header)) {
        void* raw = std::malloc(sizeof(Header) + size);
        if (raw == nullptr) {
            return nullptr;
        }
        block = Place(raw, sizeof(Header), size, tracked);
    } else {
        const std::size_t total = (alignment + size + alignment - 1) / alignment * alignment;
        void* raw = std::aligned_alloc(alignment, total);
        if (raw == nullptr) {
            return nullptr;
        }
        block = Place(raw, alignment, size, tracked);
    }
    if (tracked) {
        ++liveTracked;
        if (number < kLogSize) {
            requestLog[number].block = block;
        }
    }
    return block;
}

void Release(void* block, std::size_t alignment) {
    if (block == nullptr) {
        return;
    }
    Header* header = static_cast<Header*>(block) - 1;
    if (header->state != kLive) {
        std::fputs("fuzz allocator: release of a block that is not live\n", stderr);
        __builtin_trap();
    }
    header->state = kDead;
    if (header->tracked != 0) {
        --liveTracked;
    }
    std::memset(block, 0xDD, header->size);
    if (alignment <= alignof(Header)) {
        std::free(header);
    } else {
        std::free(static_cast<char*>(block) - alignment);
    }
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    void* block = Allocate(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

} // namespace

namespace fuzzalloc {

void BeginOp(std::int64_t failRequest) {
    opOpen = true;
    failAt = failRequest;
    requests = 0;
}

void EndOp() {
    opOpen = false;
    failAt = -1;
}

void Disarm() {
    EndOp();
}

std::int64_t RequestCount() {
    return requests;
}

const Request& RequestAt(std::int64_t i) {
    if (i < 0 || i >= kLogSize) {
        std::fputs("fuzz allocator: request log overrun\n", stderr);
        __builtin_trap();
    }
    return requestLog[i];
}

std::int64_t LiveTracked() {
    return liveTracked;
}

} // namespace fuzzalloc

// A sanitizer finding inside an operation must not meet a primed failure in what follows it: the
// report, then libFuzzer's death callback, which writes the crash file, both allocate. The
// sanitizers keep a single death callback, libFuzzer's, so the allocator is disarmed from the
// hooks they call before reporting, and every finding ends with a crash file and a non-zero exit.
extern "C" void __asan_on_error() {
    fuzzalloc::Disarm();
}
extern "C" void __ubsan_on_report() {
    fuzzalloc::Disarm();
}

void* operator new(std::size_t size) {
    return AllocateOrThrow(size, kPlain);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size, kPlain);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t al) {
    return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
    return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(al));
}

void operator delete(void* block) noexcept {
    Release(block, kPlain);
}
void operator delete[](void* block) noexcept {
    Release(block, kPlain);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block, kPlain);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block, kPlain);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block, kPlain);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block, kPlain);
}
void operator delete(void* block, std::align_val_t al) noexcept {
    Release(block, static_cast<std::size_t>(al));
}
void operator delete[](void* block, std::align_val_t al) noexcept {
    Release(block, static_cast<std::size_t>(al));
}
void operator delete(void* block, std::size_t, std::align_val_t al) noexcept {
    Release(block, static_cast<std::size_t>(al));
}
void operator delete[](void* block, std::size_t, std::align_val_t al) noexcept {
    Release(block, static_cast<std::size_t>(al));
}
void operator delete(void* block, std::align_val_t al, const std::nothrow_t&) noexcept {
    Release(block, static_cast<std::size_t>(al));
}
void operator delete[](void* block, std::align_val_t al, const std::nothrow_t&) noexcept {
    Release(block, static_cast<std::size_t>(al));
}
