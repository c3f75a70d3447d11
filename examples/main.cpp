// SPDX-License-Identifier: MIT
// An example client: a typed array of 2-D points derived from CBaseArray by hand, the same array
// through the library's CTypedArray<T>, a CBaseList of raw items walked by its nodes, and a list
// of records held in a CTypedList<T>. The API reference shows the parts between the "// [name]"
// marker lines.
#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>
#include <utility>

struct Point {
    double x;
    double y;
};

// [derived array]
// The pattern the base class is made for: supply the item size, wrap the byte operations in
// typed calls.
class CPointArray : public CBaseArray {
public:
    std::int32_t GetItemSize() const override { return sizeof(Point); }

    std::int32_t Add(const Point& p) { return AddItem(&p); }
    std::int32_t Insert(std::int32_t index, const Point& p) { return InsertItemAt(index, &p); }
    std::int32_t Set(std::int32_t index, const Point& p) { return SetAt(index, &p); }
    bool Get(std::int32_t index, Point& p) const { return GetItemAt(index, &p) >= 0; }
    Point* At(std::int32_t index) { return static_cast<Point*>(GetItemDataAddress(index)); }
};
// [derived array]

struct Record {
    std::int32_t id;
    char name[12];
};

static void Print(const char* what, const CPointArray& points) {
    std::printf("%-31s count %d:", what, points.GetCount());
    Point p{};
    for (std::int32_t i = 0; points.Get(i, p); ++i) {
        std::printf(" (%g, %g)", p.x, p.y);
    }
    std::printf("\n");
}

static void Print(const char* what, const CTypedArray<Point>& points) {
    std::printf("%-31s count %d:", what, points.GetCount());
    for (const Point& p : points) {
        std::printf(" (%g, %g)", p.x, p.y);
    }
    std::printf("\n");
}

template <class Iterator>
static void PrintRecords(const char* what, Iterator first, Iterator last) {
    std::printf("  %-9s:", what);
    for (; first != last; ++first) {
        std::printf(" %d:%s", first->id, first->name);
    }
    std::printf("\n");
}

static void PrintBothWays(CTypedList<Record>& list) {
    using Backwards = std::reverse_iterator<CTypedList<Record>::iterator>;
    std::printf("list of %d\n", list.GetCount());
    PrintRecords("forwards", list.begin(), list.end());
    PrintRecords("backwards", Backwards(list.end()), Backwards(list.begin()));
}

// [typed array]
// Bulk loads: push_back grows geometrically, so one item at a time is cheap; reserve takes
// the block up front.
static void BulkLoad() {
    CTypedArray<Point> grid;
    grid.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        grid.push_back(Point{double(i), 0});
    }
    for (std::size_t i = 0; i < grid.size(); ++i) {
        grid[i].y = grid[i].x * 2;
    }
    std::printf("%-31s count %zu, capacity %zu, last (%g, %g)\n", "a thousand push_backs",
                grid.size(), grid.capacity(), grid.back().x, grid.back().y);
    CTypedArray<Point> moved(std::move(grid));
    std::printf("%-31s %zu and %zu items\n", "moved, not copied:", grid.size(), moved.size());
}
// [typed array]

// [raw list]
// A list used directly: the item size is given at construction, items go in and out as
// bytes, and the client walks the nodes.
static void RawList() {
    CBaseList raw(sizeof(std::int32_t));
    for (std::int32_t n = 1; n <= 3; ++n) {
        raw.AddItem(&n);
    }
    std::int32_t zero = 0;
    raw.InsertHeaderItem(&zero);
    std::printf("%-31s count %d:", "a raw list", raw.GetCount());
    for (CListItem* node = raw.GetHeader(); node != nullptr; node = node->GetNext()) {
        std::int32_t n = 0;
        raw.GetItemData(node, &n);
        std::printf(" %d", n);
    }
    std::printf("\n");
}
// [raw list]

// [typed list]
// A list of records: both ends, an insertion beside a node, and removal while walking.
static void Records() {
    CTypedList<Record> records{{2, "beta"}};
    records.push_front(Record{1, "alpha"});
    CListItem* last = records.AddItem(Record{4, "delta"});
    records.insert(records.GetIterator(last), Record{3, "gamma"});
    PrintBothWays(records);
    records.pop_front();
    records.pop_back();
    // Removing while walking: erase returns the iterator after the removed item.
    for (CTypedList<Record>::iterator it = records.begin(); it != records.end();) {
        it = it->id == 3 ? records.erase(it) : std::next(it);
    }
    std::printf("removed both ends and a middle node\n");
    PrintBothWays(records);
}
// [typed list]

int main() {
    CPointArray points;
    for (int i = 0; i < 3; ++i) {
        points.Add(Point{double(i), double(i * i)});
    }
    Print("three points added", points);
    points.Insert(0, Point{-1, -1});
    Print("one inserted at the front", points);
    points.Set(6, Point{6, 36});
    Print("set at 6 (zero points between)", points);
    points.At(1)->y = 100;
    Print("point 1 changed in place", points);
    points.RemoveAt(4);
    Print("point 4 removed", points);

    // The same array without the hand-written class: CTypedArray<Point> reads like a vector.
    // The typed CloneFrom takes only a CTypedArray<Point>; a hand-written array of the same item
    // goes through the base's form, named on purpose.
    CTypedArray<Point> copy;
    copy.CBaseArray::CloneFrom(&points);
    Print("a typed clone", copy);
    std::sort(copy.begin(), copy.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
    Print("sorted by y", copy);
    BulkLoad();

    try {
        points.SetSize(INT32_MAX);
    } catch (const std::bad_alloc& e) {
        std::printf("%-31s \"%s\", count still %d\n", "SetSize(INT32_MAX) failed:", e.what(),
                    points.GetCount());
    }

    RawList();
    Records();
    return 0;
}
