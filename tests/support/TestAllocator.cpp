// SPDX-License-Identifier: MIT
#include "TestAllocator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Each block is preceded by a header that records its size and whether it is live, so that a
// double release or a foreign pointer aborts the test run, and links it into the list of live
// blocks whose guards are checked at the end of every test.
constexpr std::uint64_t kLive = 0x4C49564542304B53ULL;
constexpr std::uint64_t kDead = 0x444541444230AA55ULL;

struct alignas(std::max_align_t) Header {
    Header* prev;
    Header* next;
    std::size_t size;
    std::uint64_t state;
};

// Longer than any item the tests store, so that a write of one item past a block lands wholly
// in its guard.
constexpr std::size_t kGuardBytes = 64;
constexpr unsigned char kGuard = 0xFB;
constexpr int kQuarantine = 512;
constexpr int kRecent = 64;

// One lock over the shared state; a failure armed by a thread is that thread's alone.
std::mutex lock;
testsupport::Counters counters{};
Header liveBlocks{&liveBlocks, &liveBlocks, 0, 0};
Header* quarantine[kQuarantine];
int quarantineNext = 0;
std::size_t recent[kRecent];
int recentNext = 0;

thread_local std::int64_t failAt = 0;
thread_local bool sticky = false;
thread_local bool failing = false;

bool ShouldFail() {
    if (failing) {
        return true;
    }
    if (failAt > 0 && --failAt == 0) {
        failing = sticky;
        return true;
    }
    return false;
}

unsigned char* GuardOf(Header* header) {
    return reinterpret_cast<unsigned char*>(header + 1) + header->size;
}

// The first overwritten guard byte of the block, or -1.
std::ptrdiff_t FirstOverwrite(Header* header) {
    const unsigned char* guard = GuardOf(header);
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        if (guard[i] != kGuard) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

[[noreturn]] void ReportOverwrite(Header* header, std::ptrdiff_t at, const char* when) {
    std::fprintf(stderr,
                 "test allocator: %s: a block of %zu bytes was written past its end "
                 "(guard byte %td)\n",
                 when, header->size, at);
    std::fflush(stderr);
    std::abort();
}

void* Allocate(std::size_t size) {
    const bool fail = ShouldFail();
    const std::lock_guard<std::mutex> held(lock);
    ++counters.requests;
    recent[recentNext] = size;
    recentNext = (recentNext + 1) % kRecent;
    if (fail) {
        ++counters.failures;
        return nullptr;
    }
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size + kGuardBytes));
    if (header == nullptr) {
        ++counters.failures;
        return nullptr;
    }
    header->size = size;
    header->state = kLive;
    header->prev = &liveBlocks;
    header->next = liveBlocks.next;
    liveBlocks.next->prev = header;
    liveBlocks.next = header;
    ++counters.live;
    // Fresh blocks are not zero either: whatever the library promises to zero, it zeroes itself.
    std::memset(header + 1, 0xA5, size);
    std::memset(GuardOf(header), kGuard, kGuardBytes);
    return header + 1;
}

void Release(void* block) {
    if (block == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> held(lock);
    Header* header = static_cast<Header*>(block) - 1;
    if (header->state != kLive) {
        std::fputs("test allocator: release of a block that is not live\n", stderr);
        std::abort();
    }
    const std::ptrdiff_t overwritten = FirstOverwrite(header);
    if (overwritten >= 0) {
        ReportOverwrite(header, overwritten, "at its release");
    }
    header->state = kDead;
    header->prev->next = header->next;
    header->next->prev = header->prev;
    std::memset(block, testsupport::kPoison, header->size);
    ++counters.releases;
    --counters.live;
    std::free(quarantine[quarantineNext]);
    quarantine[quarantineNext] = header;
    quarantineNext = (quarantineNext + 1) % kQuarantine;
}

void* AllocateOrThrow(std::size_t size) {
    void* block = Allocate(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// Checks the guards of the blocks still live when each test ends, so that a write past a block
// the test keeps (or leaks) fails that test too.
class GuardCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const std::string when = std::string("after ") + test.test_suite_name() + "." + test.name();
        testsupport::CheckGuards(when.c_str());
    }
};

[[maybe_unused]] const bool kGuardCheckInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardCheck);
    return true;
}();

} // namespace

namespace testsupport {

Counters Read() {
    const std::lock_guard<std::mutex> held(lock);
    return counters;
}

void FailAt(std::int64_t n, bool stickyFailure) {
    failAt = n;
    sticky = stickyFailure;
    failing = false;
}

std::size_t RecentSize(int k) {
    const std::lock_guard<std::mutex> held(lock);
    return recent[(recentNext - 1 - k + 2 * kRecent) % kRecent];
}

void FlushQuarantine() {
    const std::lock_guard<std::mutex> held(lock);
    for (Header*& header : quarantine) {
        std::free(header);
        header = nullptr;
    }
}

void CheckGuards(const char* when) {
    const std::lock_guard<std::mutex> held(lock);
    for (Header* header = liveBlocks.next; header != &liveBlocks; header = header->next) {
        const std::ptrdiff_t overwritten = FirstOverwrite(header);
        if (overwritten >= 0) {
            ReportOverwrite(header, overwritten, when);
        }
    }
}

} // namespace testsupport

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
