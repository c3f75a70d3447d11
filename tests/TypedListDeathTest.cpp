// SPDX-License-Identifier: MIT
// The typed list's checked mode: each misuse, one row, stops the program with its one line.
// Built with MINTOW_ASSERTIONS=1 whatever the build type.
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

// Without the checks the calls in the table below would be undefined behaviour, so a build that
// has them switched off is refused here rather than left to fail oddly at run time.
static_assert(MINTOW_ASSERTIONS == 1, "built in the checked mode");

namespace {

using List = CTypedList<int>;

// Every row is handed the same three lists by reference; a lambda leaves unnamed the ones it does
// not use.
struct Misuse {
    // Also becomes the test's name once its other characters are turned into underscores, so two
    // rows must still differ after that change.
    const char* name;
    // Holds the middle of the line: the test puts the prefix before it and the rest-of-line
    // pattern after it. A row may therefore stop early, as those ending in "empty list" do before
    // the count.
    const char* line; // what stderr shows, as a regular expression
    std::function<void(List& empty, List& three, List& other)> run;
};

// The casts to const List& pick the const overloads of front and back, which have rows of their
// own because each overload makes its own check.
const Misuse kMisuses[] = {
    {"front of an empty list", "CTypedList<int>::front: called on an empty list \\(count 0\\)",
     [](List& e, List&, List&) { static_cast<void>(e.front()); }},
    {"const front of an empty list", "CTypedList<int>::front: called on an empty list",
     [](List& e, List&, List&) { static_cast<void>(static_cast<const List&>(e).front()); }},
    {"back of an empty list", "CTypedList<int>::back: called on an empty list",
     [](List& e, List&, List&) { static_cast<void>(e.back()); }},
    {"const back of an empty list", "CTypedList<int>::back: called on an empty list",
     [](List& e, List&, List&) { static_cast<void>(static_cast<const List&>(e).back()); }},
    {"pop_front of an empty list", "CTypedList<int>::pop_front: called on an empty list",
     [](List& e, List&, List&) { e.pop_front(); }},
    {"pop_back of an empty list", "CTypedList<int>::pop_back: called on an empty list",
     [](List& e, List&, List&) { e.pop_back(); }},
    {"*end()", "CTypedList<int>::iterator::operator\\*: dereference of end\\(\\)",
     [](List&, List& t, List&) { static_cast<void>(*t.end()); }},
    {"end()->", "CTypedList<int>::iterator::operator->: dereference of end\\(\\)",
     [](List&, List& t, List&) { static_cast<void>(t.cend().operator->()); }},
    {"++end()", "CTypedList<int>::iterator::operator\\+\\+: increment of end\\(\\)",
     [](List&, List& t, List&) {
         List::iterator it = t.end();
         ++it;
     }},
    {"--begin()", "CTypedList<int>::iterator::operator--: decrement of begin\\(\\)",
     [](List&, List& t, List&) {
         List::iterator it = t.begin();
         --it;
     }},
    {"--end() of an empty list", "CTypedList<int>::iterator::operator--: decrement of begin",
     [](List& e, List&, List&) {
         // In an empty list end() is also begin(), so this step back is expected to be reported as
         // a decrement of begin.
         List::iterator it = e.end();
         --it;
     }},
    {"erase(end())", "CTypedList<int>::erase: end\\(\\) given \\(count 3\\)",
     [](List&, List& t, List&) { t.erase(t.end()); }},
    {"erase of another list's node", "CTypedList<int>::erase: iterator not of this list",
     [](List&, List& t, List& o) { t.erase(std::next(o.begin())); }},
    {"insert before another list's node", "CTypedList<int>::insert: iterator not of this list",
     [](List&, List& t, List& o) { t.insert(std::next(o.begin()), 1); }},
    {"insert before another list's end()", "CTypedList<int>::insert: iterator not of this list",
     [](List&, List& t, List& o) { t.insert(o.end(), 1); }},
    {"insert of n before another list's node", "CTypedList<int>::insert: iterator not of this list",
     [](List&, List& t, List& o) { t.insert(o.begin(), 2, 1); }},
    {"emplace before another list's node", "CTypedList<int>::emplace: iterator not of this list",
     [](List&, List& t, List& o) { t.emplace(o.begin(), 1); }},
    {"erase of a range out of order", "CTypedList<int>::erase: range not ordered",
     [](List&, List& t, List&) { t.erase(std::next(t.begin(), 2), t.begin()); }},
    {"erase of a range of another list", "CTypedList<int>::erase: iterator not of this list",
     [](List&, List& t, List& o) { t.erase(o.begin(), o.end()); }},
    {"splice of a list into itself", "CTypedList<int>::splice: a list spliced into itself",
     [](List&, List& t, List&) { t.splice(t.begin(), t); }},
    {"splice before another list's node", "CTypedList<int>::splice: iterator not of this list",
     [](List&, List& t, List& o) { t.splice(o.begin(), o); }},
    {"splice of a node not of the list named", "CTypedList<int>::splice: iterator not of this list",
     [](List&, List& t, List& o) { t.splice(t.begin(), o, std::next(t.begin())); }},
    {"splice of end()", "CTypedList<int>::splice: end\\(\\) given",
     [](List&, List& t, List& o) { t.splice(t.begin(), o, o.end()); }},
    {"splice of a range out of order", "CTypedList<int>::splice: range not ordered",
     [](List&, List& t, List& o) { t.splice(t.begin(), o, std::next(o.begin()), o.begin()); }},
    {"splice into the range spliced", "CTypedList<int>::splice: position inside the range spliced",
     [](List&, List& t, List&) { t.splice(std::next(t.begin()), t, t.begin(), t.end()); }},
};

// Empty because the lists are built in RunMisuse; the class gives the suite its name and its
// parameter type.
class TypedListDeath : public ::testing::TestWithParam<Misuse> {};

// Runs within the death test's statement, so every row starts from new lists. The "count 3"
// expected of erase(end()) is the length of the list built here as three. A row that returns makes
// EXPECT_DEATH fail.
void RunMisuse(const Misuse& misuse) {
    List empty;
    List three{1, 2, 3};
    List other{4, 5, 6};
    misuse.run(empty, three, other);
}

#if GTEST_USES_SIMPLE_RE
// GoogleTest's own expressions (Windows) have no brackets; their '.' stops at a newline.
constexpr const char* kRestOfLine = ".*\n$";
#else
// The bracket cannot match a newline, so the one newline before the end of the text has to be the
// last character printed: a second line on stderr fails the match.
constexpr const char* kRestOfLine = "[^\n]*\n$";
#endif

TEST_P(TypedListDeath, StopsWithOneLine) {
    const Misuse& misuse = GetParam();
    // For the row "erase of a range out of order" the pattern is "^Mintow: CTypedList<int>::erase:
    // range not ordered" and then the rest of the line.
    EXPECT_DEATH(RunMisuse(misuse), std::string("^Mintow: ") + misuse.line + kRestOfLine);
}

INSTANTIATE_TEST_SUITE_P(Misuses, TypedListDeath, ::testing::ValuesIn(kMisuses),
                         [](const ::testing::TestParamInfo<Misuse>& info) {
                             // GoogleTest takes letters, digits and underscores in a parameter's
                             // name, so "*end()" becomes "_end__".
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 const char c = *p;
                                 // Plain range comparisons keep the names the same whatever the
                                 // locale.
                                 name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                 (c >= '0' && c <= '9')
                                             ? c
                                             : '_';
                             }
                             return name;
                         });

// The checks never change a valid call's result: the same calls at their edges pass.
TEST(TypedListChecked, ValidCallsAtTheEdgesPass) {
    List list{1, 2, 3};
    List other{4};
    List::iterator last = std::prev(list.end());
    EXPECT_EQ(*last, 3);
    // Stepping from the last item onto end() is valid; the step after it is the one the table
    // above expects to stop.
    EXPECT_EQ(++last, list.end());
    // Takes the only item of other, giving 1, 2, 3, 4, with end() as a valid position.
    list.splice(list.end(), other, other.begin());
    // Moves the tail of the list to its own front: 4, 1, 2, 3.
    list.splice(list.begin(), list, std::prev(list.end()));
    // Moves it back as a range of one. The position lies outside that range, so splicing within
    // one list is allowed.
    list.splice(list.end(), list, list.begin(), std::next(list.begin()));
    EXPECT_EQ(list, (List{1, 2, 3, 4}));
    list.erase(list.begin(), list.end());
    // The list is empty by now, so end() is its one valid position; two items go in, one for each
    // pop below.
    list.insert(list.end(), 2, 7);
    list.pop_front();
    list.pop_back();
    EXPECT_TRUE(list.empty());
}

} // namespace
