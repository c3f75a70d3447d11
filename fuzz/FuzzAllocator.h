// SPDX-License-Identifier: MIT
// The counting allocator (FuzzAllocator.cpp) that replaces the global operator new and delete in
// the fuzz targets. Requests made while an operation is open are the library's: they are logged,
// can be made to fail, and the blocks they yield are tracked until released. Everything else
// (the fuzzer, the models) allocates untracked and never fails.
#ifndef MINTOW_FUZZ_FUZZALLOCATOR_H
#define MINTOW_FUZZ_FUZZALLOCATOR_H

#include <cstddef>
#include <cstdint>

namespace fuzzalloc {

struct Request {
    std::size_t size;
    void* block; ///< null for a request that was made to fail
};

/// Opens an operation whose request number `failAt` (0-based) fails; a negative value fails none.
void BeginOp(std::int64_t failAt);
void EndOp();

/// Closes any open operation and fails nothing from now on: called before any report, so that
/// the report and the crash file that follow it can allocate. Safe in a signal handler.
void Disarm();

/// Requests made in the last operation opened.
std::int64_t RequestCount();
const Request& RequestAt(std::int64_t i);

/// Tracked blocks not yet released.
std::int64_t LiveTracked();

} // namespace fuzzalloc

#endif
