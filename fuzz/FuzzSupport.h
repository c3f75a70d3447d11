// SPDX-License-Identifier: MIT
// Shared by the fuzz targets: a divergence check, the model of the allocator and a sequential
// reader of the fuzz input.
#ifndef MINTOW_FUZZ_FUZZSUPPORT_H
#define MINTOW_FUZZ_FUZZSUPPORT_H

#include "FuzzAllocator.h"

#include "../tests/support/Limits.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace fuzz {

using Byte = unsigned char;
using Bytes = std::vector<Byte>;

using testsupport::kMax32;

[[noreturn]] inline void Diverged(const char* what, const char* file, int line) {
    // The report and the crash file that libFuzzer writes next allocate: none may fail.
    fuzzalloc::Disarm();
    std::fprintf(stderr, "%s:%d: divergence: %s\n", file, line, what);
    std::fflush(stderr);
    __builtin_trap();
}

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::fuzz::Diverged(#cond, __FILE__, __LINE__);                                           \
        }                                                                                          \
    } while (0)

struct Oom {};    // the model's std::bad_alloc
struct TooBig {}; // a request the harness will not let the library make

/// The model's view of the allocator during one operation: the sizes requested, in order.
class ModelHeap {
public:
    /// Request number `failAt` (0-based) fails; any other request above `maxBlock` bytes is
    /// one the harness will not let the library make. The failing one may be of any size that
    /// fits, up to INT32_MAX bytes: the fuzz allocator fails it without allocating.
    explicit ModelHeap(std::int64_t failAt, std::int64_t maxBlock = kMax32)
        : failAt_(failAt), maxBlock_(maxBlock) {}

    /// Returns the request number, or throws as the library's allocation helper does.
    std::int64_t Request(std::int64_t bytes) {
        if (bytes < 0 || bytes > kMax32) {
            throw Oom{};
        }
        const auto number = static_cast<std::int64_t>(sizes.size());
        if (number != failAt_ && bytes > maxBlock_) {
            throw TooBig{};
        }
        sizes.push_back(bytes);
        if (number == failAt_) {
            throw Oom{};
        }
        return number;
    }

    std::vector<std::int64_t> sizes;

private:
    std::int64_t failAt_;
    std::int64_t maxBlock_;
};

/// Reads the input front to back; past its end every read gives zero, so any input decodes.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return pos_ >= size_; }

    Byte Next() { return pos_ < size_ ? data_[pos_++] : 0; }

    std::uint32_t Next32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(Next()) << (8 * i);
        }
        return value;
    }

    template <class T, std::size_t N>
    T Pick(const T (&choices)[N]) {
        return choices[Next() % N];
    }

    /// `n` bytes from the input; once it runs dry a fixed non-zero pattern, so that items never
    /// read as zero by accident.
    Bytes Read(std::size_t n) {
        Bytes out(n);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = pos_ < size_ ? data_[pos_++] : static_cast<Byte>(0x41 + i % 23);
        }
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace fuzz

#endif
