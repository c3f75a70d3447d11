// SPDX-License-Identifier: MIT
// Stops at an index one past the count, which only the checked mode tests; the test expects the
// checked mode's line.
#include <Mintow/TypedArray.h>

static_assert(MINTOW_ASSERTIONS == 1, "Mintow::Checked turns the checked mode on");

int main() {
    CTypedArray<int> ints{1};
    return ints[1];
}
