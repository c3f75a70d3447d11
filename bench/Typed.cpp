// SPDX-License-Identifier: MIT
// The typed wrappers, CTypedArray<Item> and CTypedList<Item>, beside the same work written inline
// by hand (a plain block kept by the array's rules, plain nodes made as the list makes them) and
// beside std::vector and std::list. Every implementation of a workload runs the same loop body.
#include "Common.h"

#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <list>
#include <new>
#include <vector>

namespace bench {

namespace {

using TypedArray = CTypedArray<Item>;
using TypedList = CTypedList<Item>;

// ---- The hand-written code: a plain block with the array's rules (checked indices, a refused
// index reads as a zero item, free slots zero, growth out of line), plain nodes with the list's
// (a node and its payload allocated apart, the 32-bit count checked).

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

void* Take(std::size_t bytes) {
    void* block = ::operator new(bytes, std::nothrow);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

struct Block {
    Item* items = nullptr;
    std::int32_t capacity = 0;
    std::int32_t count = 0;

    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { ::operator delete(items); }
};

// A block of exactly `slots` slots holding the items, the rest zero.
[[gnu::noinline]] void Regrow(Block& b, std::int64_t slots) {
    if (slots > kMaxCount || slots * kItemSize > kMaxCount) {
        throw std::bad_alloc();
    }
    auto* items = static_cast<Item*>(Take(static_cast<std::size_t>(slots) * sizeof(Item)));
    if (b.count != 0) {
        std::memcpy(items, b.items, static_cast<std::size_t>(b.count) * sizeof(Item));
    }
    std::memset(items + b.count, 0, static_cast<std::size_t>(slots - b.count) * sizeof(Item));
    ::operator delete(b.items);
    b.items = items;
    b.capacity = static_cast<std::int32_t>(slots);
}

void Fill(Block& b, std::int32_t n) {
    Regrow(b, std::int64_t{n} + 10);
    for (std::int32_t i = 0; i < n; ++i) {
        b.items[i] = MakeItem(i);
    }
    b.count = n;
}

inline std::int32_t HandGet(const Block& b, std::int32_t index, Item& item) {
    if (index < 0 || index >= b.count) {
        std::memset(&item, 0, sizeof(Item));
        return -1;
    }
    std::memmove(&item, &b.items[index], sizeof(Item));
    return index;
}

// Beyond the count: extends the array with zero items, out of line.
[[gnu::noinline]] std::int32_t HandSetBeyond(Block& b, std::int32_t index, const Item& item) {
    const Item held = item;
    if (index >= b.capacity) {
        Regrow(b, std::int64_t{index} + 1 + 10);
    }
    b.items[index] = held;
    b.count = index + 1;
    return index;
}

inline std::int32_t HandSet(Block& b, std::int32_t index, const Item& item) {
    if (index < 0) {
        return -1;
    }
    if (index >= b.count) {
        return HandSetBeyond(b, index, item);
    }
    std::memmove(&b.items[index], &item, sizeof(Item));
    return index;
}

// Geometric growth out of line; the item is held across it, since it may lie in the old block.
[[gnu::noinline]] void HandGrowAndPush(Block& b, const Item& item) {
    const Item held = item;
    Regrow(b, 2 * std::int64_t{b.capacity} + 10);
    b.items[b.count] = held;
    ++b.count;
}

inline void HandPushBack(Block& b, const Item& item) {
    if (b.count == b.capacity) {
        HandGrowAndPush(b, item);
        return;
    }
    std::memcpy(&b.items[b.count], &item, sizeof(Item));
    ++b.count;
}

struct Node {
    Node* prev;
    Node* next;
    void* data;
};

struct Nodes {
    Node* header = nullptr;
    Node* tail = nullptr;
    std::int32_t count = 0;

    Nodes() = default;
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;
    ~Nodes() { Clear(); }

    void PushBack(const Item& item) {
        if (count == kMaxCount) {
            throw std::bad_alloc();
        }
        auto* node = static_cast<Node*>(Take(sizeof(Node)));
        try {
            node->data = Take(sizeof(Item));
        } catch (...) {
            ::operator delete(node);
            throw;
        }
        std::memcpy(node->data, &item, sizeof(Item));
        node->prev = tail;
        node->next = nullptr;
        (tail != nullptr ? tail->next : header) = node;
        tail = node;
        ++count;
    }

    void Clear() {
        for (Node* node = tail; node != nullptr;) {
            Node* before = node->prev;
            ::operator delete(node->data);
            ::operator delete(node);
            node = before;
        }
        header = nullptr;
        tail = nullptr;
        count = 0;
    }
};

TypedArray FilledTyped(std::int32_t n) {
    TypedArray array;
    array.reserve(static_cast<TypedArray::size_type>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        array.push_back(MakeItem(i));
    }
    return array;
}

std::vector<Item> FilledVector(std::int32_t n) {
    std::vector<Item> array;
    for (std::int32_t i = 0; i < n; ++i) {
        array.push_back(MakeItem(i));
    }
    return array;
}

// ---- copy every item out by index, checked

void GetTyped(benchmark::State& state) {
    const std::int32_t n = N(state);
    const TypedArray array = FilledTyped(n);
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            array.GetItemAt(i, buffer);
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

void GetInline(benchmark::State& state) {
    const std::int32_t n = N(state);
    Block array;
    Fill(array, n);
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            HandGet(array, i, buffer);
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

void GetVector(benchmark::State& state) {
    const std::int32_t n = N(state);
    const std::vector<Item> array = FilledVector(n);
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            buffer = array[static_cast<std::size_t>(i)];
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

// ---- overwrite every item by index, within the count

void SetTyped(benchmark::State& state) {
    const std::int32_t n = N(state);
    TypedArray array = FilledTyped(n);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            array.SetAt(i, kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

void SetInline(benchmark::State& state) {
    const std::int32_t n = N(state);
    Block array;
    Fill(array, n);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            HandSet(array, i, kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

void SetVector(benchmark::State& state) {
    const std::int32_t n = N(state);
    std::vector<Item> array = FilledVector(n);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            array[static_cast<std::size_t>(i)] = kItem;
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

// ---- reserve n, push_back n items one at a time, release

void ReservedTyped(benchmark::State& state) {
    const std::int32_t n = N(state);
    for (auto _ : state) {
        TypedArray array;
        array.reserve(static_cast<TypedArray::size_type>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            array.push_back(kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

void ReservedInline(benchmark::State& state) {
    const std::int32_t n = N(state);
    for (auto _ : state) {
        Block array;
        Regrow(array, n);
        for (std::int32_t i = 0; i < n; ++i) {
            HandPushBack(array, kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

void ReservedVector(benchmark::State& state) {
    const std::int32_t n = N(state);
    for (auto _ : state) {
        std::vector<Item> array;
        array.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            array.push_back(kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

// ---- walk every item from begin() to end(), copying each out

void WalkTyped(benchmark::State& state) {
    const std::int32_t n = N(state);
    const TypedArray array = FilledTyped(n);
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (const Item& item : array) {
            buffer = item;
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

void WalkInline(benchmark::State& state) {
    const std::int32_t n = N(state);
    Block array;
    Fill(array, n);
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (const Item *item = array.items, *end = array.items + array.count; item != end;
             ++item) {
            buffer = *item;
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

void WalkVector(benchmark::State& state) {
    const std::int32_t n = N(state);
    const std::vector<Item> array = FilledVector(n);
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (const Item& item : array) {
            buffer = item;
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

// ---- push_back n items one at a time to an empty array, with no reserve, then release

void PushBackTyped(benchmark::State& state) {
    const std::int32_t n = N(state);
    for (auto _ : state) {
        TypedArray array;
        for (std::int32_t i = 0; i < n; ++i) {
            array.push_back(kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

void PushBackAddItem(benchmark::State& state) {
    const std::int32_t n = N(state);
    for (auto _ : state) {
        TypedArray array;
        for (std::int32_t i = 0; i < n; ++i) {
            array.AddItem(kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

void PushBackVector(benchmark::State& state) {
    const std::int32_t n = N(state);
    for (auto _ : state) {
        std::vector<Item> array;
        for (std::int32_t i = 0; i < n; ++i) {
            array.push_back(kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

// ---- list: walk the n items from the header to the tail, copying each out

void ListWalkTyped(benchmark::State& state) {
    const std::int32_t n = N(state);
    TypedList list;
    for (std::int32_t i = 0; i < n; ++i) {
        list.push_back(MakeItem(i));
    }
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (const Item& item : list) {
            buffer = item;
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

void ListWalkInline(benchmark::State& state) {
    const std::int32_t n = N(state);
    Nodes list;
    for (std::int32_t i = 0; i < n; ++i) {
        list.PushBack(MakeItem(i));
    }
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (const Node* node = list.header; node != nullptr; node = node->next) {
            std::memcpy(&buffer, node->data, sizeof(Item));
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

void ListWalkStd(benchmark::State& state) {
    const std::int32_t n = N(state);
    std::list<Item> list;
    for (std::int32_t i = 0; i < n; ++i) {
        list.push_back(MakeItem(i));
    }
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (const Item& item : list) {
            buffer = item;
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

// ---- list: push_back n items, then clear()

void ListPushClearTyped(benchmark::State& state) {
    const std::int32_t n = N(state);
    TypedList list;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            list.push_back(kItem);
        }
        list.clear();
    }
    CountItems(state);
}

void ListPushClearInline(benchmark::State& state) {
    const std::int32_t n = N(state);
    Nodes list;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            list.PushBack(kItem);
        }
        list.Clear();
    }
    CountItems(state);
}

void ListPushClearStd(benchmark::State& state) {
    const std::int32_t n = N(state);
    std::list<Item> list;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            list.push_back(kItem);
        }
        list.clear();
    }
    CountItems(state);
}

} // namespace

std::vector<Workload> TypedWorkloads() {
    return {
        {"TypedGet", kSizes, {{"Typed", GetTyped}, {"Inline", GetInline}, {"Vector", GetVector}}},
        {"TypedSet", kSizes, {{"Typed", SetTyped}, {"Inline", SetInline}, {"Vector", SetVector}}},
        {"TypedPushBackReserved",
         kSizes,
         {{"Typed", ReservedTyped}, {"Inline", ReservedInline}, {"Vector", ReservedVector}}},
        {"TypedWalk",
         kSizes,
         {{"Typed", WalkTyped}, {"Inline", WalkInline}, {"Vector", WalkVector}}},
        {"TypedPushBack",
         kGrowthSizes,
         {{"Typed", PushBackTyped}, {"AddItem", PushBackAddItem}, {"Vector", PushBackVector}}},
        {"TypedListWalk",
         kSizes,
         {{"Typed", ListWalkTyped}, {"Inline", ListWalkInline}, {"List", ListWalkStd}}},
        {"TypedListPushBackClear",
         kSizes,
         {{"Typed", ListPushClearTyped},
          {"Inline", ListPushClearInline},
          {"List", ListPushClearStd}}},
    };
}

} // namespace bench
