// SPDX-License-Identifier: MIT
// A replacement for the global operator new and delete, linked only into the allocation tests.
// It counts every request and release, can fail the Nth request from now on (and optionally
// every request after it), and poisons each released block, keeping it aside for a while so
// that a read after release sees the poison instead of stale data. Guard bytes follow every
// block: a write past a block aborts the run when the block is released, or at the end of the
// test that made it, whichever comes first.
//
// Safe for use from several threads at once: the counters are shared (and so count every
// thread's requests), while an armed failure belongs to the thread that armed it.
#ifndef MINTOW_TESTS_TESTALLOCATOR_H
#define MINTOW_TESTS_TESTALLOCATOR_H

#include <cstddef>
#include <cstdint>

namespace testsupport {

constexpr unsigned char kPoison = 0xDD;

struct Counters {
    std::int64_t requests; ///< allocation requests, failed ones included
    std::int64_t failures; ///< requests answered with failure
    std::int64_t releases; ///< non-null blocks released
    std::int64_t live;     ///< blocks handed out and not yet released
};

Counters Read();

/// Fails request number n (1-based) of the calling thread, counted from this call; 0 disarms.
/// With `sticky`, every request of that thread after the first failure fails too.
void FailAt(std::int64_t n, bool sticky = false);

/// Size of the k-th most recent request (0: the latest), failed ones included.
std::size_t RecentSize(int k = 0);

/// Returns every quarantined block to the C allocator.
void FlushQuarantine();

/// Checks the guard bytes of every live block; aborts the run, naming `when`, if one is
/// overwritten.
void CheckGuards(const char* when);

/// Arms FailAt for its lifetime.
class ScopedFailure {
public:
    explicit ScopedFailure(std::int64_t n, bool sticky = false) { FailAt(n, sticky); }
    ScopedFailure(const ScopedFailure&) = delete;
    ScopedFailure& operator=(const ScopedFailure&) = delete;
    ~ScopedFailure() { FailAt(0); }
};

} // namespace testsupport

#endif
