// SPDX-License-Identifier: MIT
// The program the debugger views are tested on: it builds containers of a few kinds, stops in
// mintow_debug_stop() with all of them live, and releases them. The debugger scripts break there
// and print the caller's variables; run on its own, it only exits with 0.
#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Point {
    std::int32_t x;
    std::int32_t y;
};

// A client's own array class, derived from a typed one.
class Path : public CTypedArray<Point> {};

// A client's array of 3-byte items written against the base class alone: nothing in its type
// names the item size.
class Rgb : public CBaseArray {
public:
    std::int32_t GetItemSize() const override { return 3; }
    void Add(const char* bytes) { AddItem(bytes); }
};

// The links of a node at the published offsets (prev, next, payload), to make broken lists.
CListItem* LinkAt(CListItem* node, std::size_t which) {
    CListItem* link;
    std::memcpy(&link, reinterpret_cast<char*>(node) + which * sizeof(void*), sizeof link);
    return link;
}

void SetLinkAt(CListItem* node, std::size_t which, CListItem* link) {
    std::memcpy(reinterpret_cast<char*>(node) + which * sizeof(void*), &link, sizeof link);
}

// A list whose count disagrees with its nodes, while the program is stopped.
class MiscountedList : public CTypedList<std::int32_t> {
public:
    void SetCount(std::int32_t n) { count = n; }
};

} // namespace

// Where the debugger stops: the caller's frame holds the containers.
extern "C" __attribute__((noinline)) void mintow_debug_stop() {
    __asm__ volatile("" ::: "memory");
}

int main() {
    CTypedArray<std::int32_t> ints{1, 2, 3};
    CTypedArray<Point> points{{1, 2}, {3, 4}};
    CTypedArray<std::int32_t> noInts;
    Path path;
    path.push_back({7, 8});
    CBaseArray counted;
    counted.SetSize(2);
    Rgb rgb;
    rgb.Add("\x01\x02\x03");
    rgb.Add("\xff\x00\x10");

    CTypedList<std::int32_t> intList{10, 20, 30};
    CTypedList<Point> onePoint{{5, 6}};
    CTypedList<std::int32_t> noList;
    [[maybe_unused]] CTypedList<std::int32_t>::iterator second = ++intList.begin();
    [[maybe_unused]] CTypedList<std::int32_t>::const_iterator pastEnd = intList.cend();
    CBaseList pairs(2);
    pairs.AddItem("\x01\x02");
    pairs.AddItem("\xab\xcd");

    // Broken lists: one that counts more nodes than it links, one whose links loop.
    MiscountedList shortList;
    shortList.push_back(1);
    shortList.push_back(2);
    shortList.SetCount(4);
    CTypedList<std::int32_t> loop{4, 5, 6};
    SetLinkAt(loop.GetTail(), 1, LinkAt(loop.GetHeader(), 1));

    mintow_debug_stop();

    SetLinkAt(loop.GetTail(), 1, nullptr);
    shortList.SetCount(2);
    return 0;
}
