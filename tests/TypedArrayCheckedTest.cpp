// SPDX-License-Identifier: MIT
// The typed array's checked mode: each misuse of an unchecked call stops the program with one
// line naming the call, the container type and the values; valid calls and the checked calls
// answer as they do without the mode.
#ifndef MINTOW_ASSERTIONS
#define MINTOW_ASSERTIONS 1
#endif
#include "support/DeathTests.h"
#include "support/Misuses.h"

#include <Mintow/TypedArray.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Puts CTypedArray's precondition checks to the test from both sides. The misuse table pairs a
// callable with the regular expression Line builds for it, and a loop gives each case fresh arrays
// and runs it in a death test's child process. The second test makes valid calls at the edges of
// the same preconditions, plus calls that refuse a bad index by their return value, in the
// ordinary process. The mode macro has to be set before the container's header is included, and
// this assertion stops the build if it was already defined as 0.
static_assert(MINTOW_ASSERTIONS, "this test is built with the checked mode on");

// A named namespace: the message spells the type the same way with every compiler.
namespace checked {
struct Point {
    // Two four-byte fields make an item of 8 bytes, which the byte offsets in the messages rest
    // on: one slot past the end of three items is 4 * 8 = 32, and one before the beginning is -8.
    std::int32_t x;
    std::int32_t y;
};
} // namespace checked

// Types whose names test the failure line's rules: one too long for the line, and one spelled
// with letters beyond ASCII (the source is UTF-8).
#define MINTOW_TEST_PASTE(a, b) a##b
#define MINTOW_TEST_TWICE(a) MINTOW_TEST_PASTE(a, a)
#define MINTOW_TEST_STRING(a) MINTOW_TEST_QUOTE(a)
#define MINTOW_TEST_QUOTE(a) #a
// 75 letters, eight times over: a name of 600.
#define MINTOW_TEST_LONG_NAME                                                                      \
    MINTOW_TEST_TWICE(MINTOW_TEST_TWICE(MINTOW_TEST_TWICE(                                         \
        ItemOfANameSoLongThatNoFailureLineHoldsItWholeAndTheLineIsCutAtItsLimitVWXY)))
namespace checked {
struct MINTOW_TEST_LONG_NAME {
    std::int32_t v;
};
struct Größe {
    std::int32_t v;
};
} // namespace checked

namespace {

using checked::Point;
using Array = CTypedArray<Point>;

// The line the failure routine prints for `call`, after "Mintow: ".
std::string Line(const std::string& call, const std::string& message) {
    return "CTypedArray<checked::Point>::" + call + ": " + message;
}

// The arrays each misuse may use, made afresh for it.
struct Arrays {
    Array three{{1, 2}, {3, 4}, {5, 6}};
    Array other{{7, 8}, {9, 10}};
};

const testsupport::Misuse<Arrays> kMisuses[] = {
    {"operator[] at -1", Line("operator\\[\\]", "index -1 out of range for size 3"),
     [](Arrays& s) { s.three[-1].x = 1; }},
    {"operator[] at the count", Line("operator\\[\\]", "index 3 out of range for size 3"),
     [](Arrays& s) { s.three[std::size_t{3}].x = 1; }},
    {"const operator[] beyond the count", Line("operator\\[\\]", "index 7 out of range for size 3"),
     [](Arrays& s) { static_cast<void>(static_cast<const Array&>(s.three)[7L]); }},
    {"operator[] on an empty array", Line("operator\\[\\]", "index 0 out of range for size 0"),
     [](Arrays& s) {
         s.other.clear();
         s.other[0u].x = 1;
     }},
    {"front of an empty array", Line("front", "empty array, size 0"),
     [](Arrays& s) {
         s.other.clear();
         s.other.front().x = 1;
     }},
    {"const front of an empty array", Line("front", "empty array, size 0"),
     [](Arrays& s) {
         s.other.clear();
         static_cast<void>(static_cast<const Array&>(s.other).front());
     }},
    {"back of an empty array", Line("back", "empty array, size 0"),
     [](Arrays& s) {
         s.other.clear();
         s.other.back().x = 1;
     }},
    {"const back of an empty array", Line("back", "empty array, size 0"),
     [](Arrays& s) {
         s.other.clear();
         static_cast<void>(static_cast<const Array&>(s.other).back());
     }},
    {"pop_back of an empty array", Line("pop_back", "empty array, size 0"),
     [](Arrays& s) {
         s.other.clear();
         s.other.pop_back();
     }},
    {"erase(end())", Line("erase", "iterator at end\\(\\), index 3 of size 3"),
     [](Arrays& s) { s.three.erase(s.three.end()); }},
    {"erase of another array's iterator",
     Line("erase", "iterator not in this array, at byte offset .+ of size 3"),
     [](Arrays& s) { s.three.erase(s.other.begin() + 1); }},
    {"erase of a reversed range", Line("erase", "range from index 2 back to index 1"),
     [](Arrays& s) { s.three.erase(s.three.begin() + 2, s.three.begin() + 1); }},
    {"erase of a range past the end",
     Line("erase", "iterator not in this array, at byte offset 32 of size 3"),
     [](Arrays& s) { s.three.erase(s.three.begin(), s.three.end() + 1); }},
    {"erase of a range from before the beginning",
     Line("erase", "iterator not in this array, at byte offset -8 of size 3"),
     [](Arrays& s) { s.three.erase(s.three.begin() - 1, s.three.end()); }},
    {"insert at another array's iterator",
     Line("insert", "iterator not in this array, at byte offset .+ of size 3"),
     [](Arrays& s) { s.three.insert(s.other.end(), Point{}); }},
    {"insert between items",
     Line("insert", "iterator not in this array, at byte offset 4 of size 3"),
     [](Arrays& s) {
         const auto* inside = reinterpret_cast<const Point*>(
             reinterpret_cast<const unsigned char*>(s.three.data()) + 4);
         s.three.insert(inside, Point{});
     }},
    {"insert of n copies past the end",
     Line("insert", "iterator not in this array, at byte offset 32 of size 3"),
     [](Arrays& s) { s.three.insert(s.three.end() + 1, 2, Point{}); }},
    {"insert of a range at another array's iterator",
     Line("insert", "iterator not in this array, at byte offset .+ of size 3"),
     [](Arrays& s) { s.three.insert(s.other.end(), s.other.data(), s.other.data() + 1); }},
    {"insert of a braced list past the end",
     Line("insert", "iterator not in this array, at byte offset 32 of size 3"),
     [](Arrays& s) { s.three.insert(s.three.end() + 1, {Point{}}); }},
    {"emplace before the beginning",
     Line("emplace", "iterator not in this array, at byte offset -8 of size 3"),
     [](Arrays& s) { s.three.emplace(s.three.begin() - 1, 1, 2); }},
    {"insert of its own reversed range", Line("insert", "range of -2 items, last before first"),
     [](Arrays& s) { s.three.insert(s.three.begin(), s.three.data() + 2, s.three.data()); }},
    {"assign of a reversed range", Line("assign", "range of -1 items, last before first"),
     [](Arrays& s) { s.three.assign(s.other.data() + 1, s.other.data()); }},
    {"construction from a reversed range",
     Line("CTypedArray", "range of -2 items, last before first"),
     [](Arrays& s) { const Array made(s.other.data() + 2, s.other.data()); }},
};

using TypedArrayCheckedDeathTest = testsupport::MisuseTest<Arrays>;

TEST_P(TypedArrayCheckedDeathTest, StopsWithOneLine) {
    ExpectStops();
}

INSTANTIATE_TEST_SUITE_P(Misuses, TypedArrayCheckedDeathTest, ::testing::ValuesIn(kMisuses),
                         testsupport::MisuseName());

// The whole of stderr, which must be exactly `line`: every character a regular expression
// matches as itself (letters, digits, blanks, '<', '>', ':', ',', '_' and bytes beyond ASCII).
std::string Exactly(const std::string& line) {
    return "^" + line + testsupport::EndOfOutput();
}

TEST(TypedArrayCheckedTypeNameDeathTest, TheLineHoldsTheWholeTypeNameUpToItsLimit) {
    GTEST_FLAG_SET(death_test_style, testsupport::kSafestStyle);
    const std::string longName = MINTOW_TEST_STRING(MINTOW_TEST_LONG_NAME);
    ASSERT_EQ(longName.size(), 600u);
    const std::string full =
        "Mintow: CTypedArray<checked::" + longName + ">::front: empty array, size 0";
    // 510 bytes, then the newline that a cut line keeps.
    EXPECT_DEATH(CTypedArray<checked::MINTOW_TEST_LONG_NAME>().front(),
                 Exactly(full.substr(0, 510) + "\n"));
    EXPECT_DEATH(CTypedArray<checked::Größe>().back(),
                 Exactly("Mintow: CTypedArray<checked::Größe>::back: empty array, size 0\n"));
}

// The checks read and change nothing: valid calls at the edges of their preconditions, and the
// checked calls with invalid indices, answer as without the mode.
TEST(TypedArrayCheckedTest, ValidCallsAndCheckedCallsAnswerAsAlways) {
    Array array{{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(array[0].x, 1);
    EXPECT_EQ(array[std::size_t{2}].y, 6);
    EXPECT_EQ(array.front().x, 1);
    EXPECT_EQ(array.back().y, 6);
    Point out{9, 9};
    EXPECT_EQ(array.GetItemAt(-1, out), -1);
    EXPECT_EQ(array.GetItemAt(3, out), -1);
    EXPECT_EQ(array.GetItemDataAddress(3), nullptr);
    EXPECT_EQ(array.GetItemDataAddress(-1), nullptr);
    // RemoveAt answers with the count after the call, so a refused index gives the unchanged 3.
    EXPECT_EQ(array.RemoveAt(3), 3);
    EXPECT_EQ(array.SetAt(-1, out), -1);
    EXPECT_EQ(array.InsertItemAt(-1, out), -1);
    const Point* inserted = array.insert(array.end(), Point{7, 8});
    // end() is read again after the insertion, because growth may have moved the block and made
    // earlier iterators invalid.
    EXPECT_EQ(inserted, array.end() - 1);
    // An empty range at the end is valid, although erase(end()) for one item is a misuse.
    const Point* at = array.erase(array.end(), array.end());
    EXPECT_EQ(at, array.end());
    at = array.erase(array.begin(), array.end());
    EXPECT_EQ(at, array.end());
    EXPECT_TRUE(array.empty());
    // The array is empty here, so begin() equals end(); inserting no copies there must return the
    // same place.
    at = array.insert(array.begin(), 0, Point{});
    EXPECT_EQ(at, array.begin());
    const std::vector<Point> none;
    at = array.insert(array.end(), none.begin(), none.end());
    EXPECT_EQ(at, array.end());
    Array empty;
    // An array that has held nothing has no block, so both iterators are null and must still pass
    // as an empty range.
    EXPECT_EQ(empty.erase(empty.begin(), empty.end()), nullptr);
    const Point* first = empty.insert(empty.end(), Point{1, 1});
    EXPECT_EQ(first, empty.begin());
}

} // namespace
