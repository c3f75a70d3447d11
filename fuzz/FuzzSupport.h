// SPDX-License-Identifier: MIT
// Shared by the fuzz targets: a divergence check, the model of the allocator, a sequential
// reader of the fuzz input, and for the typed containers' standard surface an item type, the
// kinds of range a member may be given and one call made with a failure injected.
#ifndef MINTOW_FUZZ_FUZZSUPPORT_H
#define MINTOW_FUZZ_FUZZSUPPORT_H

#include "../tests/support/TestAllocator.h"

#include "../tests/support/Limits.h"

#include <Mintow/Assertions.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <forward_list>
#include <iterator>
#include <list>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace fuzz {

using Byte = unsigned char;
using Bytes = std::vector<Byte>;

using testsupport::kMax32;

[[noreturn]] inline void Diverged(const char* what, const char* file, int line) {
    // The report and the crash file that libFuzzer writes next allocate: none may fail.
    testsupport::Disarm();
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
    /// fits, up to INT32_MAX bytes: the test allocator fails it without allocating.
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

/// The checked mode stops the program on a broken precondition by design: the targets built
/// with it generate no call whose precondition fails, those that are harmless otherwise (a
/// pop_back on an empty container) included.
constexpr bool kChecked = MINTOW_ASSERTIONS != 0;

/// An item of N bytes ordered by its first byte alone, while == compares every byte: sorts and
/// merges show their stability, and the comparisons differ where equivalence and equality do.
/// It has no <=>, so that the containers' three-way comparison is made from its <. An aggregate:
/// emplace with several arguments builds it with braces.
template <std::size_t N>
struct Keyed {
    Byte b[N];
    friend bool operator==(const Keyed& x, const Keyed& y) { return std::memcmp(x.b, y.b, N) == 0; }
    friend bool operator!=(const Keyed& x, const Keyed& y) { return !(x == y); }
    friend bool operator<(const Keyed& x, const Keyed& y) { return x.b[0] < y.b[0]; }
};

/// What `call` answers: its number, 0 for a call that answers nothing.
template <class Call, class... Args>
long Answered(Call& call, Args&&... args) {
    if constexpr (std::is_void_v<decltype(call(std::forward<Args>(args)...))>) {
        call(std::forward<Args>(args)...);
        return 0;
    } else {
        return static_cast<long>(call(std::forward<Args>(args)...));
    }
}

/// Every comparison of a with b, a bit each, and the three answers of a <=> b. Keyed items
/// have only <, so the ordering is the weak one made from it.
template <class A, class B>
long Comparisons(const A& a, const B& b) {
    const auto order = a <=> b;
    static_assert(std::is_same_v<decltype(order), const std::weak_ordering>);
    return (a == b ? 1L : 0L) | (a != b ? 2L : 0L) | (a < b ? 4L : 0L) | (a <= b ? 8L : 0L) |
           (a > b ? 16L : 0L) | (a >= b ? 32L : 0L) | (order < 0 ? 64L : 0L) |
           (order == 0 ? 128L : 0L) | (order > 0 ? 256L : 0L);
}

/// An input iterator over items held elsewhere that stops the run when it is used as more than
/// single-pass: a copy left behind may be compared, but neither read nor advanced once another
/// copy has moved on. Its reference is a value, so that no member takes an item's address.
template <class T>
class SinglePass {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = T;

    SinglePass() = default;
    SinglePass(const T* at, const T** head) : at_(at), head_(head) {}

    T operator*() const {
        Current();
        return *at_;
    }
    SinglePass& operator++() {
        Current();
        *head_ = ++at_;
        return *this;
    }
    // `*it++` reads the item before the step, as an input iterator allows.
    struct Read {
        T item;
        T operator*() const { return item; }
    };
    Read operator++(int) {
        Read before{**this};
        ++*this;
        return before;
    }
    friend bool operator==(const SinglePass& x, const SinglePass& y) { return x.at_ == y.at_; }
    friend bool operator!=(const SinglePass& x, const SinglePass& y) { return x.at_ != y.at_; }

private:
    void Current() const {
        if (at_ != *head_) {
            Diverged("a single-pass range read again", __FILE__, __LINE__);
        }
    }

    const T* at_ = nullptr;
    const T** head_ = nullptr;
};

/// The same items as every kind of range a range member distinguishes: pointers; the iterators
/// of std::vector<T>, const and not; those of std::span, contiguous but neither;
/// random access but not contiguous (std::deque); bidirectional (std::list); forward only
/// (std::forward_list); single-pass. Built before a call, so that the call's allocations are
/// the library's alone.
template <class T>
class Ranges {
public:
    static constexpr Byte kKinds = 8;

    explicit Ranges(std::vector<T> items)
        : items_(std::move(items)), copy_(items_), deque_(items_.begin(), items_.end()),
          list_(items_.begin(), items_.end()), forward_(items_.begin(), items_.end()) {}

    /// use(first, last) over the range of kind `kind`, answering a number as Answered does.
    template <class Use>
    long Over(Byte kind, Use&& use) {
        const T* first = items_.data();
        const T* last = first + items_.size();
        switch (kind % kKinds) {
        case 0:
            return Answered(use, first, last);
        case 1:
            return Answered(use, items_.cbegin(), items_.cend());
        case 2:
            return Answered(use, copy_.begin(), copy_.end());
        case 3: {
            const std::span<const T> span(items_);
            return Answered(use, span.begin(), span.end());
        }
        case 4:
            return Answered(use, deque_.cbegin(), deque_.cend());
        case 5:
            return Answered(use, list_.cbegin(), list_.cend());
        case 6:
            return Answered(use, forward_.cbegin(), forward_.cend());
        default:
            head_ = first;
            return Answered(use, SinglePass<T>(first, &head_), SinglePass<T>(last, &head_));
        }
    }

private:
    std::vector<T> items_;
    std::vector<T> copy_;
    std::deque<T> deque_;
    std::list<T> list_;
    std::forward_list<T> forward_;
    const T* head_ = nullptr;
};

/// Two iterators as a range, for the typed containers' range members: begin() and end(), and
/// nothing else, so that the range's kind is its iterators'. Not std::ranges::subrange, which
/// clang 14 cannot compile with libstdc++ 12 (the fuzz targets' toolchain).
template <class It>
struct Bounds {
    It first;
    It last;
    It begin() const { return first; }
    It end() const { return last; }
};

/// Whether a range's kind byte asks for the typed containers' C++23 range members
/// (append_range, insert_range, assign_range, prepend_range) on the library's side, given the
/// same range as Bounds, where the model takes the iterator-pair siblings. Only where the
/// standard library has the C++20 range concepts, as the members need.
inline bool AsRange(Byte kind) {
#if defined(__cpp_lib_ranges) && __cpp_lib_ranges >= 201911L
    return (kind & 0x40) != 0;
#else
    static_cast<void>(kind);
    return false;
#endif
}

/// The request an input's byte makes fail: none for half the bytes, else one of the first 16.
inline std::int64_t FailPoint(Byte f) {
    return f < 0x80 ? -1 : f % 16;
}

/// Runs `call` as one operation of the library's, whose request `failAt` fails, and stores its
/// answer in `result`. Returns whether it failed; a failure must be the module's std::bad_alloc
/// from that very request, with no request after it and every block it took released.
template <class Call>
bool FailingCall(std::int64_t failAt, Call&& call, long& result) {
    const std::int64_t live = testsupport::OperationLive();
    bool oom = false;
    testsupport::BeginOperation(failAt);
    try {
        result = Answered(call);
    } catch (const std::bad_alloc& e) {
        oom = true;
        FUZZ_CHECK(std::strcmp(e.what(), "bad allocation") == 0);
    }
    testsupport::EndOperation();
    const std::int64_t requests = testsupport::OperationRequests();
    FUZZ_CHECK(oom == (failAt >= 0 && requests > failAt));
    if (oom) {
        FUZZ_CHECK(requests == failAt + 1);
        FUZZ_CHECK(testsupport::OperationLive() == live);
    }
    return oom;
}

/// Runs `call`, a request for more items than a 32-bit count holds, as one operation: it must
/// fail as exhausted memory does, before it asks for any memory.
template <class Call>
void TooLargeCall(Call&& call) {
    const std::int64_t live = testsupport::OperationLive();
    bool oom = false;
    testsupport::BeginOperation(-1);
    try {
        call();
    } catch (const std::bad_alloc& e) {
        oom = true;
        FUZZ_CHECK(std::strcmp(e.what(), "bad allocation") == 0);
    }
    testsupport::EndOperation();
    FUZZ_CHECK(oom && testsupport::OperationRequests() == 0 &&
               testsupport::OperationLive() == live);
}

/// Thrown by a comparison or predicate that the input makes fail after a number of calls.
struct Thrown {};

/// A comparison, predicate or any callable that throws Thrown on its call number `throwAt`
/// (never for a negative one) and otherwise answers as `f`.
template <class F>
class ThrowingAt {
public:
    ThrowingAt(F f, std::int64_t throwAt, std::int64_t* calls)
        : f_(f), throwAt_(throwAt), calls_(calls) {}
    template <class... Args>
    bool operator()(const Args&... args) const {
        if ((*calls_)++ == throwAt_) {
            throw Thrown{};
        }
        return f_(args...);
    }

private:
    F f_;
    std::int64_t throwAt_;
    std::int64_t* calls_;
};

} // namespace fuzz

#endif
