// SPDX-License-Identifier: MIT
// CTypedArray<T> under the test allocator: every allocation of every typed call that allocates
// made to fail in turn (the array is left as the call promises and nothing leaks), the blocks
// the calls take, and counts at the 32-bit limit (exactly INT32_MAX reaches the allocator, one
// more is refused before it).
#include "support/ArrayState.h"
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
#include <iterator>
#include <new>
#include <vector>

namespace {

using testsupport::ExpectOutOfMemory;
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
            for (std::int64_t n = 1;; ++n) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", capacity " << capacity << ", failing request " << n);
                Array array = Start(4, capacity);
                const State before = StateOf(array);
                const std::int64_t live = testsupport::Read().live;
                bool failed = false;
                {
                    ScopedFailure fail(n);
                    try {
                        c.op(array);
                    } catch (const std::bad_alloc& e) {
                        EXPECT_STREQ(e.what(), "bad allocation");
                        failed = true;
                    }
                }
                if (!failed) {
                    ASSERT_LE(n, 4) << "no call takes more than three blocks";
                    break;
                }
                if (c.emptiedOnFailure && !(StateOf(array) == before)) {
                    EXPECT_EQ(array.data(), nullptr);
                    EXPECT_EQ(array.capacity(), 0u);
                    EXPECT_EQ(array.size(), 0u);
                } else {
                    EXPECT_TRUE(StateOf(array) == before);
                }
                EXPECT_LE(testsupport::Read().live, live) << "a failed call holds on to nothing";
                array.push_back(Make(7));
                EXPECT_EQ(array.back().b[4], Make(7).b[4]);
            }
        }
    }

    // Constructions that fail hold on to nothing (the fixture checks).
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
        for (std::int64_t n = 1; n <= 3; ++n) {
            ScopedFailure fail(n);
            try {
                make();
            } catch (const std::bad_alloc&) {
            }
        }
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
        EXPECT_EQ(RecentSize(0), c.slots * sizeof(Item));
    }
}

// A counting forward range of any length whose items are never read: the allocation is failed
// first, so a count at the limit costs nothing.
class Counting {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;
    explicit Counting(std::int64_t at) : at_(at) {}
    char operator*() const { return 'x'; }
    Counting& operator++() {
        ++at_;
        return *this;
    }
    // Measured, never walked to the end: the calls fail before they store an item.
    friend difference_type operator-(const Counting& x, const Counting& y) {
        return static_cast<difference_type>(x.at_ - y.at_);
    }

private:
    std::int64_t at_;
};

// A typed count of exactly INT32_MAX one-byte items is asked of the allocator (as one block of
// INT32_MAX bytes, which it fails here); one more is refused before it, as exhausted memory.
TEST_F(TypedArrayAllocation, ACountOfExactlyInt32MaxReachesTheAllocatorAndOneMoreDoesNot) {
    using Chars = CTypedArray<char>;
    static const char someBytes[16] = {};
    const struct {
        const char* name;
        std::function<void(std::int64_t)> op;
    } cases[] = {
        {"reserve", [](std::int64_t n) { Chars().reserve(static_cast<std::size_t>(n)); }},
        {"n items", [](std::int64_t n) { const Chars made(static_cast<std::size_t>(n)); }},
        {"n copies", [](std::int64_t n) { const Chars made(static_cast<std::size_t>(n), 'x'); }},
        {"range", [](std::int64_t n) { const Chars made(Counting(0), Counting(n)); }},
        {"pointer range", [](std::int64_t n) { const Chars made(someBytes, someBytes + n); }},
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
        {
            ScopedFailure fail(1);
            EXPECT_EQ(RequestsOf([&] { ExpectOutOfMemory([&] { c.op(kMax32); }); }), 1);
        }
        EXPECT_EQ(RecentSize(0), static_cast<std::size_t>(kMax32));
        EXPECT_EQ(RequestsOf([&] { ExpectOutOfMemory([&] { c.op(std::int64_t{kMax32} + 1); }); }),
                  0);
    }
    EXPECT_EQ(Chars().max_size(), static_cast<std::size_t>(kMax32));
}

} // namespace
