// SPDX-License-Identifier: MIT
// The replacement allocator of TestAllocator.h. It depends on no test framework, so that the fuzz
// targets link it as the tests do; GuardCheck.cpp checks the guards after every GoogleTest test.
#include "TestAllocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MINTOW_TESTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MINTOW_TESTS_ASAN 1
#endif
#endif
#ifndef MINTOW_TESTS_ASAN
#define MINTOW_TESTS_ASAN 0
#endif
#if MINTOW_TESTS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Each block is preceded by a header that records its size and whether it is live, so that a
// double release or a foreign pointer aborts the run, and links it into the list of live blocks
// whose guards CheckGuards reads.
constexpr std::uint64_t kLive = 0x4C49564542304B53ULL;
constexpr std::uint64_t kDead = 0x444541444230AA55ULL;

struct alignas(std::max_align_t) Header {
    Header* prev;
    Header* next;
    void* raw; ///< what malloc returned: the block starts at the alignment asked for after it
    std::size_t size;
    std::uint64_t state;
    bool inOperation;
};

// Longer than any item the tests store, so that a write of one item past a block lands wholly
// in its guard.
constexpr std::size_t kGuardBytes = 64;
constexpr unsigned char kGuard = 0xFB;
constexpr unsigned char kFresh = 0xA5;
constexpr int kQuarantine = 512;
constexpr int kRecent = 64;
constexpr std::int64_t kOperationLog = 4096;

struct Recent {
    std::size_t size;
    std::int64_t live;
};

// One lock over the shared state; a failure armed by a thread is that thread's alone. The flag
// of an open operation is atomic besides, since Disarm clears it without the lock.
std::mutex lock;
testsupport::Counters counters{};
Header liveBlocks{&liveBlocks, &liveBlocks, nullptr, 0, 0, false};
Header* quarantine[kQuarantine];
int quarantineNext = 0;
Recent recent[kRecent];
int recentNext = 0;
std::atomic<bool> operationOpen{false};
std::int64_t operationRequests = 0;
std::int64_t operationLive = 0;
testsupport::Request operationLog[kOperationLog];

thread_local std::int64_t failAt = 0;
thread_local bool sticky = false;
thread_local bool failing = false;

// Under AddressSanitizer, bytes that no one may touch (the guards, the blocks in quarantine) are
// poisoned for it as well; elsewhere these do nothing.
void Hide([[maybe_unused]] const void* bytes, [[maybe_unused]] std::size_t n) {
#if MINTOW_TESTS_ASAN
    ASAN_POISON_MEMORY_REGION(bytes, n);
#endif
}

void Show([[maybe_unused]] const void* bytes, [[maybe_unused]] std::size_t n) {
#if MINTOW_TESTS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(bytes, n);
#endif
}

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

// Stops the run. The lock is let go first: what reports the abort (libFuzzer writes its crash
// file from the signal handler) allocates too.
[[noreturn]] void Stop(std::unique_lock<std::mutex>& held, const char* what) {
    held.unlock();
    testsupport::Disarm();
    std::fprintf(stderr, "test allocator: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

unsigned char* GuardOf(Header* header) {
    return reinterpret_cast<unsigned char*>(header + 1) + header->size;
}

// The first overwritten guard byte of the block, or -1. Under AddressSanitizer the guards are
// poisoned, and the sanitizer has already reported any write to them.
std::ptrdiff_t FirstOverwrite([[maybe_unused]] Header* header) {
#if !MINTOW_TESTS_ASAN
    const unsigned char* guard = GuardOf(header);
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        if (guard[i] != kGuard) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
#endif
    return -1;
}

void CheckGuard(std::unique_lock<std::mutex>& held, Header* header, const char* when) {
    const std::ptrdiff_t at = FirstOverwrite(header);
    if (at >= 0) {
        char what[160];
        std::snprintf(what, sizeof what,
                      "%s: a block of %zu bytes was written past its end (guard byte %td)", when,
                      header->size, at);
        Stop(held, what);
    }
}

// Gives a block at the end of its quarantine back to the C allocator.
void Free(Header* header) {
    if (header != nullptr) {
        Show(header + 1, header->size + kGuardBytes);
        std::free(header->raw);
    }
}

void* Allocate(std::size_t size, std::size_t alignment) {
    const bool fail = ShouldFail();
    std::unique_lock<std::mutex> held(lock);
    ++counters.requests;
    recent[recentNext] = {size, counters.live};
    recentNext = (recentNext + 1) % kRecent;
    const bool inOperation = operationOpen.load(std::memory_order_relaxed);
    std::int64_t number = -1;
    if (inOperation) {
        number = operationRequests++;
        if (number < kOperationLog) {
            operationLog[number] = {size, nullptr};
        }
    }
    if (fail) {
        ++counters.failures;
        return nullptr;
    }
    if (inOperation && size > testsupport::kOperationLimit) {
        Stop(held, "a request inside an operation beyond its limit");
    }
    // The header, then the block at the first multiple of its alignment after it, then the guard.
    const std::size_t room = sizeof(Header) + (alignment > alignof(Header) ? alignment : 0);
    void* raw = size <= std::numeric_limits<std::size_t>::max() - room - kGuardBytes
                    ? std::malloc(room + size + kGuardBytes)
                    : nullptr;
    if (raw == nullptr) {
        ++counters.failures;
        return nullptr;
    }
    void* block = static_cast<char*>(raw) + sizeof(Header);
    std::size_t space = room + size + kGuardBytes - sizeof(Header);
    std::align(alignment, size + kGuardBytes, block, space);
    Header* header = static_cast<Header*>(block) - 1;
    header->raw = raw;
    header->size = size;
    header->state = kLive;
    header->inOperation = inOperation;
    header->prev = &liveBlocks;
    header->next = liveBlocks.next;
    liveBlocks.next->prev = header;
    liveBlocks.next = header;
    ++counters.live;
    if (inOperation) {
        ++operationLive;
        if (number < kOperationLog) {
            operationLog[number].block = block;
        }
    }
    std::memset(block, kFresh, size);
    std::memset(GuardOf(header), kGuard, kGuardBytes);
    Hide(GuardOf(header), kGuardBytes);
    return block;
}

void Release(void* block) {
    if (block == nullptr) {
        return;
    }
    std::unique_lock<std::mutex> held(lock);
    Header* header = static_cast<Header*>(block) - 1;
    if (header->state != kLive) {
        Stop(held, "release of a block that is not live");
    }
    CheckGuard(held, header, "at its release");
    header->state = kDead;
    header->prev->next = header->next;
    header->next->prev = header->prev;
    std::memset(block, testsupport::kPoison, header->size);
    ++counters.releases;
    --counters.live;
    if (header->inOperation) {
        --operationLive;
    }
    Free(quarantine[quarantineNext]);
    quarantine[quarantineNext] = header;
    quarantineNext = (quarantineNext + 1) % kQuarantine;
    Hide(block, header->size + kGuardBytes);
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
    return recent[(recentNext - 1 - k + 2 * kRecent) % kRecent].size;
}

std::int64_t RecentLive(int k) {
    const std::lock_guard<std::mutex> held(lock);
    return recent[(recentNext - 1 - k + 2 * kRecent) % kRecent].live;
}

void FlushQuarantine() {
    const std::lock_guard<std::mutex> held(lock);
    for (Header*& header : quarantine) {
        Free(header);
        header = nullptr;
    }
}

void CheckGuards(const char* when) {
    std::unique_lock<std::mutex> held(lock);
    for (Header* header = liveBlocks.next; header != &liveBlocks; header = header->next) {
        CheckGuard(held, header, when);
    }
}

void BeginOperation(std::int64_t failRequest) {
    {
        const std::lock_guard<std::mutex> held(lock);
        operationRequests = 0;
        operationOpen = true;
    }
    FailAt(failRequest >= 0 ? failRequest + 1 : 0);
}

void EndOperation() {
    Disarm();
}

std::int64_t OperationRequests() {
    const std::lock_guard<std::mutex> held(lock);
    return operationRequests;
}

Request OperationRequest(std::int64_t i) {
    std::unique_lock<std::mutex> held(lock);
    if (i < 0 || i >= operationRequests || i >= kOperationLog) {
        Stop(held, "an operation's request that the log does not hold");
    }
    return operationLog[i];
}

std::int64_t OperationLive() {
    const std::lock_guard<std::mutex> held(lock);
    return operationLive;
}

void Disarm() {
    operationOpen = false;
    FailAt(0);
}

} // namespace testsupport

// A sanitizer's finding must not meet a primed failure in what follows it: the report, and then
// whatever the harness writes (libFuzzer's death callback writes the crash file), allocate. The
// sanitizers call these hooks before reporting.
extern "C" void __asan_on_error() {
    testsupport::Disarm();
}
extern "C" void __ubsan_on_report() {
    testsupport::Disarm();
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

// Every block's header says where its memory came from, so each form of delete is one release.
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
void operator delete(void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(block);
}
