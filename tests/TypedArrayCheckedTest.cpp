// SPDX-License-Identifier: MIT
// The typed array's checked mode: each misuse of an unchecked call stops the program with one
// line naming the call, the container type and the values; valid calls and the checked calls
// answer as they do without the mode.
#ifndef MINTOW_ASSERTIONS
#define MINTOW_ASSERTIONS 1
#endif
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

namespace {

using checked::Point;
using Array = CTypedArray<Point>;

// The one line the failure routine prints, and nothing else on stderr. GoogleTest's simple regular
// expressions (its Windows form) have no brackets: escapes and .+ only.
std::string Line(const std::string& call, const std::string& message) {
    // Both arguments are pasted in as regular expressions, so a caller must escape brackets and
    // parentheses itself. The anchors make any further output on stderr fail the match.
    return "^Mintow: CTypedArray<checked::Point>::" + call + ": " + message + "\n$";
}

TEST(TypedArrayCheckedDeathTest, EachMisuseStopsWithOneLine) {
    // This style starts the test program anew for every death statement instead of only forking,
    // so threads in the parent cannot disturb the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        std::function<void(Array& three, Array& other)> misuse;
        std::string expected;
    } cases[] = {
        {"operator[] at -1", [](Array& a, Array&) { a[-1].x = 1; },
         Line("operator\\[\\]", "index -1 out of range for size 3")},
        {"operator[] at the count", [](Array& a, Array&) { a[std::size_t{3}].x = 1; },
         Line("operator\\[\\]", "index 3 out of range for size 3")},
        {"const operator[] beyond the count",
         [](Array& a, Array&) { static_cast<void>(static_cast<const Array&>(a)[7L]); },
         Line("operator\\[\\]", "index 7 out of range for size 3")},
        {"operator[] on an empty array",
         [](Array&, Array& o) {
             o.clear();
             // With no items even index 0 is out of range. The cases pass int, std::size_t, long
             // and unsigned indices, and a negative one must be printed with its sign.
             o[0u].x = 1;
         },
         Line("operator\\[\\]", "index 0 out of range for size 0")},
        {"front of an empty array",
         [](Array&, Array& o) {
             o.clear();
             o.front().x = 1;
         },
         Line("front", "empty array, size 0")},
        {"const back of an empty array",
         [](Array&, Array& o) {
             o.clear();
             static_cast<void>(static_cast<const Array&>(o).back());
         },
         Line("back", "empty array, size 0")},
        {"pop_back of an empty array",
         [](Array&, Array& o) {
             o.clear();
             o.pop_back();
         },
         Line("pop_back", "empty array, size 0")},
        {"erase(end())", [](Array& a, Array&) { a.erase(a.end()); },
         Line("erase", "iterator at end\\(\\), index 3 of size 3")},
        {"erase of another array's iterator", [](Array& a, Array& o) { a.erase(o.begin() + 1); },
         Line("erase", "iterator not in this array, at byte offset .+ of size 3")},
        {"erase of a reversed range",
         [](Array& a, Array&) { a.erase(a.begin() + 2, a.begin() + 1); },
         Line("erase", "range from index 2 back to index 1")},
        {"erase of a range past the end", [](Array& a, Array&) { a.erase(a.begin(), a.end() + 1); },
         Line("erase", "iterator not in this array, at byte offset 32 of size 3")},
        {"insert at another array's iterator",
         [](Array& a, Array& o) { a.insert(o.end(), Point{}); },
         Line("insert", "iterator not in this array, at byte offset .+ of size 3")},
        {"insert between items",
         [](Array& a, Array&) {
             // Four bytes into the first 8-byte item: the address is inside the block but on no
             // item boundary, so a check of the bounds alone would accept it.
             const auto* inside = reinterpret_cast<const Point*>(
                 reinterpret_cast<const unsigned char*>(a.data()) + 4);
             a.insert(inside, Point{});
         },
         Line("insert", "iterator not in this array, at byte offset 4 of size 3")},
        {"insert of n copies past the end",
         [](Array& a, Array&) { a.insert(a.end() + 1, 2, Point{}); },
         Line("insert", "iterator not in this array, at byte offset 32 of size 3")},
        {"emplace before the beginning", [](Array& a, Array&) { a.emplace(a.begin() - 1, 1, 2); },
         Line("emplace", "iterator not in this array, at byte offset -8 of size 3")},
        {"insert of its own reversed range",
         [](Array& a, Array&) { a.insert(a.begin(), a.data() + 2, a.data()); },
         Line("insert", "range of -2 items, last before first")},
        {"assign of a reversed range", [](Array& a, Array& o) { a.assign(o.data() + 1, o.data()); },
         Line("assign", "range of -1 items, last before first")},
        {"construction from a reversed range",
         [](Array&, Array& o) { const Array made(o.data() + 2, o.data()); },
         Line("CTypedArray", "range of -2 items, last before first")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two arrays hold separate blocks whose distance is not predictable, which is why the
        // cases with a foreign iterator match the offset with .+ only.
        Array three{{1, 2}, {3, 4}, {5, 6}};
        Array other{{7, 8}, {9, 10}};
        // The misuse happens in the child process, so the parent's arrays stay as they are and the
        // loop goes on to the next case.
        EXPECT_DEATH(c.misuse(three, other), c.expected);
    }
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
