// SPDX-License-Identifier: MIT
// The typed list's C++20 members against std::list's: the three-way comparison, erase and
// erase_if, and the counts that remove and unique answer.
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <list>
#include <vector>

namespace {

using List = CTypedList<std::int32_t>;
using Std = std::list<std::int32_t>;

// An item with < alone, no <=>: the comparison is synthesised from <.
struct Ordered {
    std::int32_t v;
    friend bool operator<(const Ordered& a, const Ordered& b) { return a.v < b.v; }
    friend bool operator==(const Ordered& a, const Ordered& b) { return a.v == b.v; }
};

TEST(TypedListCpp20, ThreeWayComparisonAsStdList) {
    // Pairing each list with each, itself included, covers empty against non-empty, a prefix
    // against its extension ({1} and {1, 2}), and a shorter list that is greater because its first
    // item decides ({2} over {1, 2}).
    const std::vector<Std> lists = {{}, {1}, {1, 2}, {2}, {1, 1}, {0, 5}};
    for (const Std& a : lists) {
        for (const Std& b : lists) {
            const List x(a.begin(), a.end());
            const List y(b.begin(), b.end());
            EXPECT_EQ(x <=> y, a <=> b);
        }
    }
    const CTypedList<Ordered> p{{1}, {2}};
    const CTypedList<Ordered> q{{1}, {3}};
    static_assert(std::is_same_v<decltype(p <=> q), std::weak_ordering>);
    // The first items tie because neither 1 < 1 holds, so 2 < 3 decides.
    EXPECT_EQ(p <=> q, std::weak_ordering::less);
    EXPECT_EQ(q <=> q, std::weak_ordering::equivalent);
}

TEST(TypedListCpp20, RemovalsAnswerHowManyTheyRemoved) {
    // The repeated 2s stand in two separate runs, so remove(2) takes four items while unique()
    // takes only two and leaves 1, 2, 3, 2, 5, 1.
    const Std start = {1, 2, 2, 3, 2, 2, 5, 1};
    // The predicate b - a < 2 is not symmetric, so its case also pins the argument order: called
    // as (kept, next) it leaves 1, 3, 5, called as (next, kept) only 1.
    const struct {
        const char* name;
        std::size_t (*mine)(List&);
        std::size_t (*theirs)(Std&);
    } cases[] = {
        {"remove", [](List& l) { return l.remove(2); }, [](Std& l) { return l.remove(2); }},
        {"remove_if", [](List& l) { return l.remove_if([](int v) { return v % 2 == 1; }); },
         [](Std& l) { return l.remove_if([](int v) { return v % 2 == 1; }); }},
        {"unique", [](List& l) { return l.unique(); }, [](Std& l) { return l.unique(); }},
        {"unique(pred)", [](List& l) { return l.unique([](int a, int b) { return b - a < 2; }); },
         [](Std& l) { return l.unique([](int a, int b) { return b - a < 2; }); }},
        // Mintow's erase and erase_if are found by argument-dependent lookup.
        {"erase", [](List& l) { return erase(l, 2); }, [](Std& l) { return std::erase(l, 2); }},
        {"erase_if", [](List& l) { return erase_if(l, [](int v) { return v < 3; }); },
         [](Std& l) { return std::erase_if(l, [](int v) { return v < 3; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each operation changes its list, so each case starts from fresh copies.
        List mine(start.begin(), start.end());
        Std theirs = start;
        EXPECT_EQ(c.mine(mine), c.theirs(theirs));
        // Passing both end iterators makes a difference in length fail too, not just a differing
        // item.
        EXPECT_TRUE(std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end()));
    }
}

} // namespace
