// SPDX-License-Identifier: MIT
#include "TestAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each block is preceded by a header that records its size and whether it is live, so that a
// double release or a foreign pointer aborts the test run.
constexpr std::uint64_t kLive = 0x4C49564542304B53ULL;
constexpr std::uint64_t kDead = 0x444541444230AA55ULL;

struct alignas(std::max_align_t) Header {
    std::size_t size;
    std::uint64_t state;
};

constexpr int kQuarantine = 512;
constexpr int kRecent = 64;

testalloc::Counters counters{};
std::int64_t failAt = 0;
bool sticky = false;
bool failing = false;
Header* quarantine[kQuarantine];
int quarantineNext = 0;
std::size_t recent[kRecent];
int recentNext = 0;

bool ShouldFail() {
    ++counters.requests;
    if (failing) {
        return true;
    }
    if (failAt > 0 && --failAt == 0) {
        failing = sticky;
        return true;
    }
    return false;
}

void* Take(std::size_t size) {
    if (ShouldFail()) {
        ++counters.failures;
        return nullptr;
    }
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (header == nullptr) {
        ++counters.failures;
        return nullptr;
    }
    header->size = size;
    header->state = kLive;
    ++counters.live;
    recent[recentNext] = size;
    recentNext = (recentNext + 1) % kRecent;
    // Fresh blocks are not zero either: whatever the library promises to zero, it zeroes itself.
    std::memset(header + 1, 0xA5, size);
    return header + 1;
}

void Give(void* block) {
    if (block == nullptr) {
        return;
    }
    Header* header = static_cast<Header*>(block) - 1;
    if (header->state != kLive) {
        std::fputs("test allocator: release of a block that is not live\n", stderr);
        std::abort();
    }
    header->state = kDead;
    std::memset(block, testalloc::kPoison, header->size);
    ++counters.releases;
    --counters.live;
    std::free(quarantine[quarantineNext]);
    quarantine[quarantineNext] = header;
    quarantineNext = (quarantineNext + 1) % kQuarantine;
}

void* TakeOrThrow(std::size_t size) {
    void* block = Take(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

} // namespace

namespace testalloc {

Counters Read() {
    return counters;
}

void FailAt(std::int64_t n, bool stickyFailure) {
    failAt = n;
    sticky = stickyFailure;
    failing = false;
}

std::size_t RecentSize(int k) {
    return recent[(recentNext - 1 - k + 2 * kRecent) % kRecent];
}

void FlushQuarantine() {
    for (Header*& header : quarantine) {
        std::free(header);
        header = nullptr;
    }
}

} // namespace testalloc

void* operator new(std::size_t size) {
    return TakeOrThrow(size);
}
void* operator new[](std::size_t size) {
    return TakeOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size);
}
void operator delete(void* block) noexcept {
    Give(block);
}
void operator delete[](void* block) noexcept {
    Give(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Give(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Give(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Give(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Give(block);
}
