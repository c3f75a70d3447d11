// SPDX-License-Identifier: MIT
// CTypedArray<T> under the test allocator: every allocation of every typed call that allocates
// made to fail in turn (the array is left as the call promises and nothing leaks), the blocks
// the calls take and the calls that take none, counts at the 32-bit limit (exactly INT32_MAX
// reaches the allocator, one more is refused before it), and items of the array as arguments
// while the block they live in is replaced (a released block is poisoned, so reading it shows).
#include "support/ArrayState.h"
#include "support/EveryFailure.h"
#include "support/ExpectOutOfMemory.h"
#include "support/LeakCheck.h"
#include "support/Limits.h"
#include "support/SinglePass.h"
#include "support/TestAllocator.h"

#include <Mintow/TypedArray.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

using testsupport::ExpectOutOfMemory;
using testsupport::FailingRequest;
using testsupport::ForEachFailingRequest;
using testsupport::kMax32;
using testsupport::RecentSize;
using testsupport::RequestsOf;
using testsupport::ScopedFailure;

struct Item {
    unsigned char b[5];
};
using Array = CTypedArray<Item>;
using Items = std::vector<Item>;

Item Make(int i) {
    Item item;
    for (int k = 0; k < 5; ++k) {
        item.b[k] = static_cast<unsigned char>(i * 5 + k + 1);
    }
    return item;
}

Items Made(int from, int n) {
    Items items;
    for (int i = 0; i < n; ++i) {
        items.push_back(Make(from + i));
    }
    return items;
}

// n items in a block of exactly n slots, then of `capacity` when that is more.
Array Start(int n, std::size_t capacity) {
    const Items items = Made(0, n);
    Array array;
    array.SetData(items.data(), n);
    array.reserve(capacity);
    return array;
}

using testsupport::StateOf;
using State = testsupport::ArrayState;

using Single = testsupport::SinglePass<Item, Make>;

using TypedArrayAllocation = testsupport::LeakCheckedTest;

// Every typed call that allocates, on a full array and on one with a few free slots: each of its
// requests fails in turn, and then the array is exactly as before (the block, the capacity, every
// byte), except where the base's contract says otherwise (CloneFrom and SetData give the block up
// first), and usable; the run without a failure takes the stated number of blocks.
TEST_F(TypedArrayAllocation, EveryFailedAllocationLeavesThePromisedState) {
    const Items twenty = Made(50, 20);
    const std::deque<Item> deque(twenty.begin(), twenty.end());
    const Array twentyArray(twenty.data(), twenty.data() + 20);
    const struct {
        const char* name;
        std::function<void(Array&)> op;
        bool emptiedOnFailure;
    } cases[] = {
        {"push_back", [](Array& a) { a.push_back(Make(9)); }, false},
        {"push_back of its own item", [](Array& a) { a.push_back(a[0]); }, false},
        {"emplace_back", [](Array& a) { a.emplace_back(Make(9)); }, false},
        {"insert", [](Array& a) { a.insert(a.begin() + 1, Make(9)); }, false},
        {"emplace", [](Array& a) { a.emplace(a.begin(), Make(9)); }, false},
        {"insert 20 copies", [](Array& a) { a.insert(a.begin() + 2, 20, Make(9)); }, false},
        {"insert a pointer range",
         [&](Array& a) { a.insert(a.begin(), twenty.data(), twenty.data() + 20); }, false},
        {"insert its own items",
         [](Array& a) { a.insert(a.begin() + 1, a.data(), a.data() + a.size()); }, false},
        {"insert a deque's range", [&](Array& a) { a.insert(a.end(), deque.begin(), deque.end()); },
         false},
        {"insert a single-pass range",
         [](Array& a) { a.insert(a.begin() + 1, Single(0), Single(20)); }, false},
        {"insert a braced list",
         [](Array& a) {
             a.insert(a.begin(), {Make(1), Make(2), Make(3), Make(4), Make(5), Make(6), Make(7),
                                  Make(8), Make(9), Make(10), Make(11), Make(12)});
         },
         false},
        {"assign 20 copies", [](Array& a) { a.assign(20, Make(9)); }, false},
        {"assign a pointer range", [&](Array& a) { a.assign(twenty.data(), twenty.data() + 20); },
         false},
        {"assign a deque's range", [&](Array& a) { a.assign(deque.begin(), deque.end()); }, false},
        {"assign a single-pass range", [](Array& a) { a.assign(Single(0), Single(20)); }, false},
        {"reserve", [](Array& a) { a.reserve(40); }, false},
        {"resize", [](Array& a) { a.resize(30); }, false},
        {"resize with a value", [](Array& a) { a.resize(30, a[1]); }, false},
        {"shrink_to_fit", [](Array& a) { a.shrink_to_fit(); }, false},
        {"copy assignment", [&](Array& a) { a = twentyArray; }, false},
        {"AddItem", [](Array& a) { a.AddItem(Make(9)); }, false},
        {"InsertItemAt", [](Array& a) { a.InsertItemAt(1, Make(9)); }, false},
        {"SetAt beyond the count", [](Array& a) { a.SetAt(25, Make(9)); }, false},
        {"CloneFrom a larger array", [&](Array& a) { a.CloneFrom(&twentyArray); }, true},
        {"SetData", [&](Array& a) { a.SetData(twenty.data(), 20); }, true},
    };
    for (const std::size_t capacity : {std::size_t{4}, std::size_t{16}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", capacity " << capacity);
            const std::int64_t requests = ForEachFailingRequest([&](FailingRequest& failing) {
                Array array = Start(4, capacity);
                const State before = StateOf(array);
                if (!failing.Run([&] { c.op(array); })) {
                    return;
                }
                if (c.emptiedOnFailure && !(StateOf(array) == before)) {
                    EXPECT_EQ(array.data(), nullptr);
                    EXPECT_EQ(array.capacity(), 0u);
                    EXPECT_EQ(array.size(), 0u);
                } else {
                    EXPECT_TRUE(StateOf(array) == before);
                }
                array.push_back(Make(7));
                EXPECT_EQ(array.back().b[4], Make(7).b[4]);
            });
            EXPECT_LE(requests, 3) << "no call takes more than three blocks";
        }
    }

    // Constructions that fail hold on to nothing.
    const std::function<void()> constructions[] = {
        [] { const Array made(20); },
        [] { const Array made(20, Make(1)); },
        [&] { const Array made(twenty.data(), twenty.data() + 20); },
        [&] { const Array made(deque.begin(), deque.end()); },
        [] { const Array made(Single(0), Single(30)); },
        [] {
            const Array made{Make(1), Make(2)};
        },
        [&] { const Array copy(twentyArray); },
    };
    for (const auto& make : constructions) {
        ForEachFailingRequest([&](FailingRequest& failing) { failing.Run(make); });
    }
}

// The block each call asks for: the bytes of the slots the header states, with the item size.
TEST_F(TypedArrayAllocation, BlocksHoldTheStatedSlotsOfSizeofT) {
    const Items twelve = Made(0, 12);
    const std::deque<Item> deque(twelve.begin(), twelve.end());
    Array shrinking = Start(3, 16);
    const struct {
        const char* name;
        std::function<void()> op;
        std::int64_t requests;
        std::size_t slots;
    } cases[] = {
        {"SetData",
         [&] {
             Array a;
             a.SetData(twelve.data(), 12);
         },
         1, 12},
        {"SetData of no items",
         [&] {
             Array a;
             a.SetData(twelve.data(), 0);
         },
         1, 0},
        {"pointer range", [&] { const Array a(twelve.data(), twelve.data() + 12); }, 1, 12},
        {"forward range", [&] { const Array a(deque.begin(), deque.end()); }, 1, 12},
        {"braced list",
         [] {
             const Array a{Make(1), Make(2), Make(3)};
         },
         1, 3},
        {"empty braced list", [] { const Array a(std::initializer_list<Item>{}); }, 0, 0},
        {"empty pointer range", [&] { const Array a(twelve.data(), twelve.data()); }, 0, 0},
        {"no items", [] { const Array a(0); }, 0, 0},
        {"n items", [] { const Array a(12); }, 1, 12},
        {"n items, within the slack", [] { const Array a(2, Make(1)); }, 1, 11},
        {"copy of a grown array",
         [] {
             Array grown;
             for (int i = 0; i < 13; ++i) {
                 grown.push_back(Make(i));
             }
             EXPECT_EQ(RequestsOf([&] { const Array copy(grown); }), 1);
         },
         3, 13},
        {"shrink_to_fit", [&] { shrinking.shrink_to_fit(); }, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RequestsOf(c.op), c.requests);
        if (c.requests > 0) {
            EXPECT_EQ(RecentSize(0), c.slots * sizeof(Item));
        }
    }
}

// SetData gives the old block up before it takes the new one, unless the source lies inside the
// old block: then the block goes only once the copy is made. A source that begins where the block
// ends lies outside it.
TEST_F(TypedArrayAllocation, SetDataReleasesTheOldBlockFirstUnlessItReadsFromIt) {
    const Items five = Made(10, 5);
    const struct {
        const char* name;
        std::function<const Item*(const Array&)> source;
        std::int32_t n;
        bool inside;
    } cases[] = {
        {"another block", [&](const Array&) { return five.data(); }, 5, false},
        {"its own items", [](const Array& a) { return a.data() + 1; }, 2, true},
        {"its last slot", [](const Array& a) { return a.data() + a.capacity() - 1; }, 1, true},
        {"no items from where its block ends",
         [](const Array& a) { return a.data() + a.capacity(); }, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Array array = Start(3, 16);
        const Item* source = c.source(array);
        const Items expected(source, source + c.n);
        const std::int64_t live = testsupport::Read().live;
        EXPECT_EQ(RequestsOf([&] { array.SetData(source, c.n); }), 1);
        EXPECT_EQ(testsupport::RecentLive(0), c.inside ? live : live - 1)
            << "the old block released before the request";
        EXPECT_EQ(testsupport::Read().live, live);
        EXPECT_EQ(StateOf(array).bytes,
                  std::vector<unsigned char>(
                      reinterpret_cast<const unsigned char*>(expected.data()),
                      reinterpret_cast<const unsigned char*>(expected.data() + expected.size())));
    }
}

// A counting forward range of any length whose items are never read: the allocation is failed
// first, so a count at the limit costs nothing. Its distances are 64-bit, as an iterator's may
// be, so that INT32_MAX + 1 is a length even where ptrdiff_t is 32 bits.
class Counting {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char;
    using difference_type = std::int64_t;
    using pointer = const char*;
    using reference = char;
    explicit Counting(std::int64_t at) : at_(at) {}
    char operator*() const { return 'x'; }
    Counting& operator++() {
        ++at_;
        return *this;
    }
    // Measured, never walked to the end: the calls fail before they store an item.
    friend difference_type operator-(const Counting& x, const Counting& y) { return x.at_ - y.at_; }

private:
    std::int64_t at_;
};

// Address space for a pointer range of `size` bytes that no call reads: reserved, neither backed
// by memory nor accessible, so that the range is one object (its end pointer is formed within it)
// and costs nothing. data() is null where the system refuses the reservation.
class ReservedBytes {
public:
    explicit ReservedBytes(std::size_t size) : size_(size) {
#if defined(_WIN32)
        data_ = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
#else
        void* at =
            mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        data_ = at == MAP_FAILED ? nullptr : static_cast<char*>(at);
#endif
    }
    ReservedBytes(const ReservedBytes&) = delete;
    ReservedBytes& operator=(const ReservedBytes&) = delete;
    ~ReservedBytes() {
        if (data_ == nullptr) {
            return;
        }
#if defined(_WIN32)
        VirtualFree(data_, 0, MEM_RELEASE);
#else
        munmap(data_, size_);
#endif
    }
    const char* data() const {
        return data_;
    }

private:
    std::size_t size_;
    char* data_ = nullptr;
};

// A call given `n` one-byte items: INT32_MAX of them are asked of the allocator as one block of
// INT32_MAX bytes (which it fails here); with `oneMore`, INT32_MAX + 1 are refused before it, as
// exhausted memory.
void ExpectTheLimitReachesTheAllocator(const std::function<void(std::int64_t)>& call,
                                       bool oneMore) {
    {
        ScopedFailure fail(1);
        EXPECT_EQ(RequestsOf([&] { ExpectOutOfMemory([&] { call(kMax32); }); }), 1);
    }
    EXPECT_EQ(RecentSize(0), static_cast<std::size_t>(kMax32));
    if (oneMore) {
        EXPECT_EQ(RequestsOf([&] { ExpectOutOfMemory([&] { call(std::int64_t{kMax32} + 1); }); }),
                  0);
    }
}

using Chars = CTypedArray<char>;

TEST_F(TypedArrayAllocation, ACountOfExactlyInt32MaxReachesTheAllocatorAndOneMoreDoesNot) {
    const struct {
        const char* name;
        std::function<void(std::int64_t)> op;
    } cases[] = {
        {"reserve", [](std::int64_t n) { Chars().reserve(static_cast<std::size_t>(n)); }},
        {"n items", [](std::int64_t n) { const Chars made(static_cast<std::size_t>(n)); }},
        {"n copies", [](std::int64_t n) { const Chars made(static_cast<std::size_t>(n), 'x'); }},
        {"range", [](std::int64_t n) { const Chars made(Counting(0), Counting(n)); }},
        {"assign n copies",
         [](std::int64_t n) { Chars().assign(static_cast<std::size_t>(n), 'x'); }},
        {"assign a range", [](std::int64_t n) { Chars().assign(Counting(0), Counting(n)); }},
        {"insert n copies",
         [](std::int64_t n) {
             Chars a;
             a.insert(a.end(), static_cast<std::size_t>(n), 'x');
         }},
        {"insert a range",
         [](std::int64_t n) {
             Chars a;
             a.insert(a.end(), Counting(0), Counting(n));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTheLimitReachesTheAllocator(c.op, true);
    }
    EXPECT_EQ(Chars().max_size(), static_cast<std::size_t>(kMax32));
}

// The same through a pointer range, whose count is its length: its end is formed inside reserved
// address space. No pointer range is longer than PTRDIFF_MAX items: where that is INT32_MAX
// (32-bit targets), a range of one more cannot be formed.
TEST_F(TypedArrayAllocation, APointerRangeOfExactlyInt32MaxReachesTheAllocatorAndOneMoreDoesNot) {
    constexpr bool kLongerPointerRanges = PTRDIFF_MAX > INT32_MAX;
    const std::int64_t longest = std::int64_t{kMax32} + (kLongerPointerRanges ? 1 : 0);
    const ReservedBytes bytes(static_cast<std::size_t>(longest));
    if (bytes.data() == nullptr) {
        GTEST_SKIP() << "no " << longest << " bytes of address space to reserve";
    }
    const char* first = bytes.data();
    ExpectTheLimitReachesTheAllocator(
        [first](std::int64_t n) { const Chars made(first, first + n); }, kLongerPointerRanges);
}

// Arrays of int32_t items, as a client's: items 1 to n in a block of exactly n slots, then grown to
// `capacity` when that is more (the base's growth gives at least n + GROWTH_SLACK + 1).
using IntArray = CTypedArray<std::int32_t>;
using Ints = std::vector<std::int32_t>;

IntArray Filled(std::int32_t n, std::size_t capacity) {
    Ints items;
    for (std::int32_t i = 0; i < n; ++i) {
        items.push_back(i + 1);
    }
    IntArray array;
    if (n > 0) {
        array.SetData(items.data(), n);
    }
    array.reserve(capacity);
    return array;
}

TEST_F(TypedArrayAllocation, MovesSwapsAndRemovalsTakeNothing) {
    const struct {
        const char* name;
        std::function<void(IntArray&, IntArray&)> op;
    } cases[] = {
        {"move construction", [](IntArray& a, IntArray&) { IntArray taken(std::move(a)); }},
        {"move assignment", [](IntArray& a, IntArray& b) { b = std::move(a); }},
        {"member swap", [](IntArray& a, IntArray& b) { a.swap(b); }},
        {"free swap", [](IntArray& a, IntArray& b) { swap(a, b); }},
        {"std::swap", [](IntArray& a, IntArray& b) { std::swap(a, b); }},
        {"pop_back", [](IntArray& a, IntArray&) { a.pop_back(); }},
        {"erase", [](IntArray& a, IntArray&) { a.erase(a.begin()); }},
        {"clear", [](IntArray& a, IntArray&) { a.clear(); }},
        {"reserve within the capacity", [](IntArray& a, IntArray&) { a.reserve(a.capacity()); }},
        {"resize within the capacity", [](IntArray& a, IntArray&) { a.resize(a.capacity()); }},
        {"push_back within the capacity", [](IntArray& a, IntArray&) { a.push_back(a.front()); }},
        {"insert within the capacity",
         [](IntArray& a, IntArray&) { a.insert(a.begin(), a.back()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IntArray a = Filled(5, 20);
        IntArray b = Filled(3, 3);
        EXPECT_EQ(RequestsOf([&] { c.op(a, b); }), 0);
    }
}

TEST_F(TypedArrayAllocation, GrowingMembersTakeOneBlockPerGrowth) {
    IntArray array{1, 2};
    EXPECT_EQ(RequestsOf([&] { array.reserve(1000); }), 1);
    EXPECT_EQ(array.capacity(), 1000u);
    EXPECT_EQ(Ints(array.begin(), array.end()), (Ints{1, 2}));

    const Ints source(500, 7);
    EXPECT_EQ(RequestsOf([&] { const IntArray copy(source.begin(), source.end()); }), 1);
    EXPECT_EQ(RequestsOf([] { const IntArray braced{1, 2, 3}; }), 1);

    // 100,000 appends one at a time: the capacity doubles from 11 slots, 15 blocks in all,
    // where AddItem's linear growth takes one block per GROWTH_SLACK appends.
    IntArray pushed;
    EXPECT_EQ(RequestsOf([&] {
                  for (std::int32_t i = 0; i < 100000; ++i) {
                      pushed.push_back(i);
                  }
              }),
              15);
    EXPECT_EQ(pushed.capacity(), 11u << 14);
    EXPECT_EQ(pushed[99999], 99999);
}

// Members that grow the block, each of their requests made to fail: the array is as it was, the
// block and every byte of it, and usable.
TEST_F(TypedArrayAllocation, GrowingMembersLeaveTheArrayUnchangedWhenMemoryRunsOut) {
    const struct {
        const char* name;
        std::int32_t items;
        std::size_t capacity;
        std::function<void(IntArray&)> op;
    } cases[] = {
        {"push_back at full capacity", 11, 11, [](IntArray& a) { a.push_back(5); }},
        {"push_back of its own item", 11, 11, [](IntArray& a) { a.push_back(a[3]); }},
        {"insert at full capacity", 11, 11, [](IntArray& a) { a.insert(a.begin() + 2, 5); }},
        {"insert at the end", 11, 11, [](IntArray& a) { a.insert(a.end(), a.front()); }},
        {"push_back into an empty array", 0, 0, [](IntArray& a) { a.push_back(5); }},
        {"reserve", 4, 15, [](IntArray& a) { a.reserve(16); }},
        {"resize beyond the capacity", 4, 15, [](IntArray& a) { a.resize(16); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForEachFailingRequest([&](FailingRequest& failing) {
            IntArray array = Filled(c.items, c.capacity);
            const State before = StateOf(array);
            if (failing.Run([&] { c.op(array); })) {
                EXPECT_TRUE(StateOf(array) == before);
                array.push_back(9);
                EXPECT_EQ(array.back(), 9);
            }
        });
    }

    // Constructions that fail part way hold on to nothing.
    const Ints source(30, 7);
    const struct {
        const char* name;
        std::function<void()> op;
    } constructions[] = {
        {"from a range", [&] { const IntArray copy(source.begin(), source.end()); }},
        {"from a braced list",
         [] {
             const IntArray braced{1, 2, 3};
         }},
    };
    for (const auto& c : constructions) {
        SCOPED_TRACE(c.name);
        ForEachFailingRequest([&](FailingRequest& failing) { failing.Run(c.op); });
    }
}

// Counts that a 32-bit request cannot carry fail as exhausted memory does, before the allocator.
TEST_F(TypedArrayAllocation, CountsBeyondThirtyTwoBitsFailLikeExhaustedMemory) {
    struct Huge {
        unsigned char bytes[std::size_t{1} << 28];
    };
    const std::size_t beyond = std::size_t{kMax32} + 1;
    IntArray array = Filled(3, 11);
    const State before = StateOf(array);
    const std::function<void()> refused[] = {
        [&] { array.reserve(beyond); },
        [&] { array.reserve(std::numeric_limits<std::size_t>::max()); },
        [&] { array.reserve(beyond / sizeof(std::int32_t)); }, // the count fits, its bytes do not
        [&] { array.resize(beyond); },
        [&] { array.resize(std::numeric_limits<std::size_t>::max()); },
        [] { CTypedArray<Huge>().reserve(1); }, // 11 slots of 2^28 bytes
    };
    for (const auto& op : refused) {
        EXPECT_EQ(RequestsOf([&] { ExpectOutOfMemory(op); }), 0);
    }
    EXPECT_TRUE(StateOf(array) == before);
}

// An item of the array as the argument: the value it had when the call began is stored, also
// when the block it lives in is replaced and released (and poisoned) during the call.
TEST_F(TypedArrayAllocation, OwnItemsAsArgumentsKeepTheirValueAcrossGrowth) {
    const struct {
        const char* name;
        std::function<void(IntArray&)> op;
        Ints expected;
    } cases[] = {
        {"push_back(front())", [](IntArray& a) { a.push_back(a.front()); }, {1, 2, 3, 4, 1}},
        {"push_back(back())", [](IntArray& a) { a.push_back(a.back()); }, {1, 2, 3, 4, 4}},
        {"insert(begin(), back())",
         [](IntArray& a) { a.insert(a.begin(), a.back()); },
         {4, 1, 2, 3, 4}},
        {"insert(begin() + 1, [1])",
         [](IntArray& a) { a.insert(a.begin() + 1, a[1]); },
         {1, 2, 2, 3, 4}},
        {"insert(begin() + 2, [1])",
         [](IntArray& a) { a.insert(a.begin() + 2, a[1]); },
         {1, 2, 2, 3, 4}},
        {"insert(end(), [0])", [](IntArray& a) { a.insert(a.end(), a[0]); }, {1, 2, 3, 4, 1}},
        {"AddItem([2])", [](IntArray& a) { a.AddItem(a[2]); }, {1, 2, 3, 4, 3}},
        {"InsertItemAt(0, [3])", [](IntArray& a) { a.InsertItemAt(0, a[3]); }, {4, 1, 2, 3, 4}},
        {"SetAt(4, [0])", [](IntArray& a) { a.SetAt(4, a[0]); }, {1, 2, 3, 4, 1}},
    };
    for (std::size_t capacity : {std::size_t{4}, std::size_t{20}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", capacity " << capacity);
            IntArray array = Filled(4, capacity);
            ASSERT_EQ(array.capacity(), capacity);
            c.op(array);
            EXPECT_EQ(Ints(array.begin(), array.end()), c.expected);
        }
    }
}

} // namespace
