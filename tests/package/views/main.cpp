// SPDX-License-Identifier: MIT
// Stops in mintow_views_stop() with a typed array and a typed list live in main's frame.
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

namespace {
struct Item {
    int id;
    int weight;
};
} // namespace

// Out of line, and given the containers' addresses: they stay in memory at -O2, where the
// debugger finds them from main's frame.
extern "C" __attribute__((noinline)) void mintow_views_stop(const void* array, const void* list) {
    __asm__ volatile("" : : "r"(array), "r"(list) : "memory");
}

int main() {
    CTypedArray<Item> items{{1, 10}, {2, 20}, {3, 30}};
    CTypedList<int> queue{7, 8, 9};
    mintow_views_stop(&items, &queue);
    return items.size() == 3 && queue.front() == 7 ? 0 : 1;
}
