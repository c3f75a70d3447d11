// SPDX-License-Identifier: MIT
// The typed wrappers, CTypedArray<Item> and CTypedList<Item>, beside the same work written inline
// by hand (a plain block kept by the array's rules, plain nodes made as the list makes them) and
// beside std::vector and std::list. Every implementation of a workload runs the same loop body.
#include "ByHand.h"
#include "Common.h"
#include "floor/Floor.h"

#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <new>
#include <vector>

namespace bench {

namespace {

using TypedArray = CTypedArray<Item>;
using TypedList = CTypedList<Item>;

// ---- The hand-written code: a plain block with the array's rules (checked indices, a refused
// index reads as a zero item, free slots zero, growth out of line), plain nodes with the list's
// (a node and its payload allocated apart, the 32-bit count checked). Items are copied as a
// client copies a T of known size, by memcpy or assignment, which the compiler turns into
// plain loads and stores: a memmove of more than 16 bytes would be a C library call. The
// members that the workloads call carry the typed wrappers' names, so that one template serves
// every row.

using benchfloor::kMaxCount;
using benchfloor::Node;

class Block {
public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { ::operator delete(items_); }

    std::int32_t GetItemAt(std::int32_t index, Item& item) const {
        if (index < 0 || index >= count_) {
            std::memset(&item, 0, sizeof(Item));
            return -1;
        }
        std::memcpy(&item, &items_[index], sizeof(Item));
        return index;
    }

    std::int32_t SetAt(std::int32_t index, const Item& item) {
        if (index < 0) {
            return -1;
        }
        if (index >= count_) {
            return SetBeyond(index, item);
        }
        items_[index] = item;
        return index;
    }

    void push_back(const Item& item) {
        if (count_ == capacity_) {
            GrowAndPush(item);
            return;
        }
        std::memcpy(&items_[count_], &item, sizeof(Item));
        ++count_;
    }

    void reserve(std::size_t n) {
        if (n > static_cast<std::size_t>(capacity_)) {
            Grow(static_cast<std::int64_t>(n));
        }
    }

    const Item* begin() const { return items_; }
    const Item* end() const { return items_ + count_; }

private:
    void Grow(std::int64_t slots) {
        items_ = Regrow(items_, count_, slots);
        capacity_ = static_cast<std::int32_t>(slots);
    }

    // Beyond the count: extends the array with zero items, out of line. The item is held across
    // the growth, since it may lie in the old block.
    [[gnu::noinline]] std::int32_t SetBeyond(std::int32_t index, const Item& item) {
        const Item held = item;
        if (index >= capacity_) {
            Grow(std::int64_t{index} + 1 + 10);
        }
        items_[index] = held;
        count_ = index + 1;
        return index;
    }

    // Geometric growth, out of line.
    [[gnu::noinline]] void GrowAndPush(const Item& item) {
        const Item held = item;
        Grow(2 * std::int64_t{capacity_} + 10);
        items_[count_] = held;
        ++count_;
    }

    Item* items_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
};

struct Nodes {
    Node* header = nullptr;
    Node* tail = nullptr;
    std::int32_t count = 0;

    Nodes() = default;
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;
    ~Nodes() { clear(); }

    void push_back(const Item& item) {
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

    void clear() {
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

// ---- The workloads, each one template for every implementation, so that all run the same loop
// body around the one call that differs.

template <class Container>
void Fill(Container& container, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        container.push_back(MakeItem(i));
    }
}

// Copies every item of a container of n out by index, checked.
template <class Container, class Get>
void CopyOut(benchmark::State& state, Get get) {
    const std::int32_t n = N(state);
    Container array;
    Fill(array, n);
    const Container& items = array;
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            get(items, i, buffer);
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

// Overwrites every item of a container of n by index, within the count.
template <class Container, class Set>
void Overwrite(benchmark::State& state, Set set) {
    const std::int32_t n = N(state);
    Container array;
    Fill(array, n);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            set(array, i, kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

// Makes an empty container, prepares it for n items, appends n items one at a time, releases it.
template <class Container, class Prepare, class Append>
void Appends(benchmark::State& state, Prepare prepare, Append append) {
    const std::int32_t n = N(state);
    for (auto _ : state) {
        Container array;
        prepare(array, n);
        for (std::int32_t i = 0; i < n; ++i) {
            append(array, kItem);
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

// Walks a container of n from begin() to end(), copying each item out.
template <class Container>
void Walk(benchmark::State& state) {
    Container container;
    Fill(container, N(state));
    const Container& items = container;
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (const Item& item : items) {
            buffer = item;
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

// Appends n items to a list kept across iterations, then clears it.
template <class Container>
void PushBackClear(benchmark::State& state) {
    const std::int32_t n = N(state);
    Container list;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < n; ++i) {
            list.push_back(kItem);
        }
        list.clear();
    }
    CountItems(state);
}

// The calls that differ. The typed wrapper and the hand-written block answer to the same names.
auto GetItemAt = [](const auto& array, std::int32_t i, Item& buffer) {
    array.GetItemAt(i, buffer);
};
auto IndexInto = [](const std::vector<Item>& array, std::int32_t i, Item& buffer) {
    buffer = array[static_cast<std::size_t>(i)];
};
auto SetAt = [](auto& array, std::int32_t i, const Item& item) { array.SetAt(i, item); };
auto AssignAt = [](std::vector<Item>& array, std::int32_t i, const Item& item) {
    array[static_cast<std::size_t>(i)] = item;
};
auto NoPreparation = [](auto&, std::int32_t) {};
auto Reserve = [](auto& array, std::int32_t n) { array.reserve(static_cast<std::size_t>(n)); };
auto PushBack = [](auto& array, const Item& item) { array.push_back(item); };

void GetTyped(benchmark::State& state) {
    CopyOut<TypedArray>(state, GetItemAt);
}

void GetInline(benchmark::State& state) {
    CopyOut<Block>(state, GetItemAt);
}

void SetTyped(benchmark::State& state) {
    Overwrite<TypedArray>(state, SetAt);
}

void SetInline(benchmark::State& state) {
    Overwrite<Block>(state, SetAt);
}

void ReservedTyped(benchmark::State& state) {
    Appends<TypedArray>(state, Reserve, PushBack);
}

void ReservedInline(benchmark::State& state) {
    Appends<Block>(state, Reserve, PushBack);
}

void ReservedVector(benchmark::State& state) {
    Appends<std::vector<Item>>(state, Reserve, PushBack);
}

// The hand-written list walk: the links and the payload read as fields.
void ListWalkInline(benchmark::State& state) {
    Nodes list;
    Fill(list, N(state));
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (const Node* node = list.header; node != nullptr; node = node->next) {
            std::memcpy(&buffer, node->data, sizeof(Item));
            benchmark::DoNotOptimize(buffer);
        }
    }
    CountItems(state);
}

} // namespace

// The std::vector rows that both tables show (see Common.h).
void GetVector(benchmark::State& state) {
    CopyOut<std::vector<Item>>(state, IndexInto);
}

void SetVector(benchmark::State& state) {
    Overwrite<std::vector<Item>>(state, AssignAt);
}

void PushBackVector(benchmark::State& state) {
    Appends<std::vector<Item>>(state, NoPreparation, PushBack);
}

std::vector<Workload> TypedWorkloads() {
    return {
        {"TypedGet", kSizes, {{"Typed", GetTyped}, {"Inline", GetInline}, {"Vector", GetVector}}},
        {"TypedSet", kSizes, {{"Typed", SetTyped}, {"Inline", SetInline}, {"Vector", SetVector}}},
        {"TypedPushBackReserved",
         kSizes,
         {{"Typed", ReservedTyped}, {"Inline", ReservedInline}, {"Vector", ReservedVector}}},
        {"TypedWalk",
         kSizes,
         {{"Typed", Walk<TypedArray>},
          {"Inline", Walk<Block>},
          {"Vector", Walk<std::vector<Item>>}}},
        {"TypedListWalk",
         kSizes,
         {{"Typed", Walk<TypedList>}, {"Inline", ListWalkInline}, {"List", Walk<std::list<Item>>}}},
        {"TypedListPushBackClear",
         kSizes,
         {{"Typed", PushBackClear<TypedList>},
          {"Inline", PushBackClear<Nodes>},
          {"List", PushBackClear<std::list<Item>>}}},
    };
}

} // namespace bench
