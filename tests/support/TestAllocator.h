// SPDX-License-Identifier: MIT
// A replacement for the global operator new and delete (every form, the aligned ones included),
// linked into the allocation tests and the fuzz targets. It counts every request and release,
// can fail the Nth request from now on (and optionally every request after it), fills fresh
// blocks with a pattern (whatever the library promises to zero, it must zero itself), and
// poisons each released block, keeping it aside for a while so that a read after release sees
// the poison instead of stale data. Guard bytes follow every block: a write past a block aborts
// the run when the block is released, or when CheckGuards runs (the tests call it at the end of
// every test), whichever comes first. Under AddressSanitizer the guard bytes and the blocks kept
// aside are also poisoned for it, so that it reports the faulty access itself, where it happens.
//
// An operation (BeginOperation ... EndOperation) brackets calls whose requests a caller compares
// with a model's: they are numbered from 0 and logged with the block each one yielded, one of
// them can be made to fail, and the blocks they yield are counted apart from the rest, so that
// the allocations of the code around the operation (a fuzzer's, a model's) do not blur the count.
//
// Safe for use from several threads at once: the counters and the log are shared (and so count
// every thread's requests, an open operation's included), while an armed failure belongs to the
// thread that armed it.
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

/// The blocks live when the k-th most recent request came (0: the latest): which releases came
/// before it.
std::int64_t RecentLive(int k = 0);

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

/// One request of an operation.
struct Request {
    std::size_t size;
    void* block; ///< null for a request that failed
};

/// Opens an operation whose request number `failAt` (0-based) fails, as FailAt(failAt + 1)
/// would; a negative value fails none. While it is open, a request above kOperationLimit bytes
/// that is not the one made to fail aborts the run: the callers bound what they let the library
/// ask for far below it, and the one that fails is refused without allocating.
void BeginOperation(std::int64_t failAt);
/// Closes the operation and disarms the calling thread's failure.
void EndOperation();

constexpr std::size_t kOperationLimit = std::size_t{64} << 20;

/// Requests made since the last operation opened.
std::int64_t OperationRequests();
/// Request i of the last operation opened; aborts the run unless the log holds it (it holds an
/// operation's first 4096 requests).
Request OperationRequest(std::int64_t i);
/// Blocks yielded inside operations and not yet released.
std::int64_t OperationLive();

/// Closes any open operation and disarms the calling thread's failure, taking no lock: safe in
/// a signal handler. Called before a report of a fault, so that the report, and whatever the
/// harness writes after it, can allocate. A sanitizer's report calls it too.
void Disarm();

} // namespace testsupport

#endif
