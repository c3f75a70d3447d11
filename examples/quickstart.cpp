// SPDX-License-Identifier: MIT
// The README's first example: one typed array and one typed list, compiled and run as a test so
// that the README's copy of these lines cannot drift from code that builds. It is kept compact,
// as it is shown, so clang-format leaves it alone.
// clang-format off
// [quickstart]
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>
#include <cstdio>

struct Point { double x, y; };

int main() {
    CTypedArray<Point> points{{1, 2}, {3, 4}}; // one contiguous block, free slots zeroed
    points.push_back(Point{5, 6});
    for (const Point& p : points) std::printf("(%g, %g) ", p.x, p.y);

    CTypedList<int> queue{2, 3};               // each node owns a private copy of its item
    queue.push_front(1);
    for (int n : queue) std::printf("%d ", n);
    std::printf("\n");                         // (1, 2) (3, 4) (5, 6) 1 2 3
}
// [quickstart]
// clang-format on
