// SPDX-License-Identifier: MIT
// The one harness of the checked mode's death tests: a table of misuses, each its own test
// (TEST_P), run on a fresh stage of the caller's containers, each expected to stop the program
// with exactly its one line on standard error.
#ifndef MINTOW_TESTS_MISUSES_H
#define MINTOW_TESTS_MISUSES_H

#include "DeathTests.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace testsupport {

/// One misuse of a call on a `Stage` (a default-constructed struct of the containers it needs):
/// `line` is the whole line it prints after "Mintow: ", as a regular expression (GoogleTest's
/// simple ones on Windows have no brackets: escapes and .+ only).
template <class Stage>
struct Misuse {
    const char* name;
    std::string line;
    std::function<void(Stage&)> run;
};

/// A row prints as its name, not as its bytes.
template <class Stage>
void PrintTo(const Misuse<Stage>& misuse, std::ostream* out) {
    *out << misuse.name;
}

/// The test's name from the row's: letters and digits kept, every other character '_'.
struct MisuseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return TestNameOf(info.param.name);
    }
};

/// The fixture of a table of misuses: TEST_P(Suite, StopsWithOneLine) { ExpectStops(); }, and
/// INSTANTIATE_TEST_SUITE_P(Misuses, Suite, ::testing::ValuesIn(table), MisuseName()).
template <class Stage>
class MisuseTest : public ::testing::TestWithParam<Misuse<Stage>> {
protected:
    void ExpectStops() {
        GTEST_FLAG_SET(death_test_style, kSafestStyle);
        const Misuse<Stage>& misuse = this->GetParam();
        EXPECT_DEATH(Run(misuse), StopsWith(misuse.line));
    }

private:
    static void Run(const Misuse<Stage>& misuse) {
        Stage stage;
        misuse.run(stage);
    }
};

} // namespace testsupport

#endif
