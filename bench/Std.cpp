// SPDX-License-Identifier: MIT
// Whole workloads a std::vector or std::list user writes, on CTypedArray<T> / CTypedList<T> and
// on the standard container, for an int32 and a 32-byte item. Every implementation of a workload
// runs one template, so the loops differ only in the container type.
#include "ByHand.h"
#include "Common.h"
#include "floor/Floor.h"

#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <new>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

namespace {

// 32 bytes: past the 16 up to which g++ inlines a memcpy or memmove of unknown alignment, so a
// store that goes through the library's byte copy shows as a call.
struct Pod32 {
    std::int32_t v[8];
};
static_assert(sizeof(Pod32) == 32, "the large item is 32 bytes");

template <class T>
T MakeValue(std::int64_t i);

template <>
std::int32_t MakeValue<std::int32_t>(std::int64_t i) {
    return static_cast<std::int32_t>(i * 7 + 1);
}

template <>
Pod32 MakeValue<Pod32>(std::int64_t i) {
    Pod32 item{};
    for (std::int32_t j = 0; j < 8; ++j) {
        item.v[j] = static_cast<std::int32_t>(i * 7 + j + 1);
    }
    return item;
}

template <class T>
std::vector<T> Values(std::int32_t n, std::int64_t seed = 0) {
    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        values.push_back(MakeValue<T>(seed + i));
    }
    return values;
}

// A forward iterator over a plain block that admits to nothing more: a range of it cannot be
// recognised as contiguous or random access, so a container must measure it with
// std::distance and store item by item, as for any forward range, while a step costs no more
// than a pointer increment.
template <class T>
class ForwardOnly {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    explicit ForwardOnly(const T* at) : at_(at) {}
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    ForwardOnly& operator++() {
        ++at_;
        return *this;
    }
    ForwardOnly operator++(int) {
        ForwardOnly before = *this;
        ++at_;
        return before;
    }
    friend bool operator==(ForwardOnly a, ForwardOnly b) { return a.at_ == b.at_; }
    friend bool operator!=(ForwardOnly a, ForwardOnly b) { return a.at_ != b.at_; }

private:
    const T* at_;
};

// The array workloads' work written by hand on a plain block, with what the module's interface
// makes the typed array do: the only block it can have without a source to copy from is one that
// the base's growth leaves, the items copied to its start and every slot after them zeroed; a
// block made from a contiguous range is exactly that range. Capacities follow the typed array's
// (max(needed, c + 11), and for push_back and insert at least 2c), the 32-bit limit is tested,
// growth is out of line and given the array, as the module's is, and items are stored inline as
// T, as the typed array stores an item whose bytes are all its value. An array whose address an
// out-of-line call has seen may be reached through its own block: a store of an int32 item may
// then change an int32 count or capacity, so each append stores the count and reads the capacity
// again, in this row as in the typed one. A typed row's ratio to
// this one is the typed layer's own cost; this row's ratio to std::vector is the zeroing's.
template <class T>
class ZeroedArray {
public:
    using value_type = T;

    ZeroedArray() = default;
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { ::operator delete(items_); }

    template <class ForwardIt>
    ZeroedArray(ForwardIt first, ForwardIt last) {
        const auto n = static_cast<std::int64_t>(std::distance(first, last));
        if (n > 0) {
            Grow(n, false);
            for (T* to = items_; first != last; ++first, ++to) {
                ::new (static_cast<void*>(to)) T(*first);
            }
            count_ = static_cast<std::int32_t>(n);
        }
    }
    ZeroedArray(const T* first, const T* last) {
        const auto n = static_cast<std::int32_t>(last - first);
        items_ = static_cast<T*>(Take(Bytes(n)));
        std::memcpy(static_cast<void*>(items_), first, Bytes(n));
        capacity_ = n;
        count_ = n;
    }

    void reserve(std::size_t n) {
        if (n > static_cast<std::size_t>(capacity_)) {
            Grow(static_cast<std::int64_t>(n), false);
        }
    }

    void push_back(const T& item) {
        const std::int32_t n = count_;
        T* const items = items_;
        if (n < capacity_) {
            items[n] = item;
        } else {
            GrowAndStore(item);
        }
        count_ = n + 1;
    }

    // A contiguous range from outside the array.
    void insert(T* pos, const T* first, const T* last) {
        const auto index = static_cast<std::int32_t>(pos - items_);
        const auto n = static_cast<std::int32_t>(last - first);
        const std::int64_t needed = std::int64_t{count_} + n;
        if (needed > capacity_) {
            Grow(needed, true);
        }
        T* at = items_ + index;
        std::memmove(static_cast<void*>(at + n), at, Bytes(count_ - index));
        std::memcpy(static_cast<void*>(at), first, Bytes(n));
        count_ = static_cast<std::int32_t>(needed);
    }

    T* begin() { return items_; }
    T* data() { return items_; }

private:
    static std::size_t Bytes(std::int64_t slots) {
        return static_cast<std::size_t>(slots) * sizeof(T);
    }

    // Geometric growth and the store into the first free slot; the caller counts the item. The
    // item is held across the growth, since it may lie in the old block.
    [[gnu::noinline]] void GrowAndStore(const T& item) {
        const T held = item;
        Grow(std::int64_t{count_} + 1, true);
        items_[count_] = held;
    }

    [[gnu::noinline]] void Grow(std::int64_t needed, bool geometric) {
        const std::int64_t c = capacity_;
        std::int64_t slots = std::max(needed, c + 11);
        if (geometric) {
            slots = std::max(slots, std::min(2 * c, benchfloor::kMaxCount /
                                                        static_cast<std::int64_t>(sizeof(T))));
        }
        items_ = Regrow(items_, count_, slots);
        capacity_ = static_cast<std::int32_t>(slots);
    }

    T* items_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
};

// Range assign and range insert: rows for a container that has them, none (a skipped row)
// otherwise, so that the file builds against a typed array without them.
template <class C, class It, class = void>
struct HasRangeAssign : std::false_type {};
template <class C, class It>
struct HasRangeAssign<
    C, It, std::void_t<decltype(std::declval<C&>().assign(std::declval<It>(), std::declval<It>()))>>
    : std::true_type {};

template <class C, class It, class = void>
struct HasRangeInsert : std::false_type {};
template <class C, class It>
struct HasRangeInsert<C, It,
                      std::void_t<decltype(std::declval<C&>().insert(
                          std::declval<C&>().begin(), std::declval<It>(), std::declval<It>()))>>
    : std::true_type {};

template <class T>
const T* Begin(const std::vector<T>& items) {
    return items.data();
}

template <class T>
const T* End(const std::vector<T>& items) {
    return items.data() + items.size();
}

template <class C>
void Escape(C& container) {
    benchmark::DoNotOptimize(container.data());
    benchmark::ClobberMemory();
}

// ---- the workloads; T is C's value type

template <class C>
void FromForward(benchmark::State& state) {
    using T = typename C::value_type;
    const std::vector<T> source = Values<T>(N(state));
    const ForwardOnly<T> first(source.data());
    const ForwardOnly<T> last(source.data() + source.size());
    for (auto _ : state) {
        C array(first, last);
        Escape(array);
    }
    CountItems(state);
}

// The contiguous sources are given as pointers, which every container recognises as contiguous;
// under C++17 the typed array also knows std::vector<T>'s own iterators, but not other ones.
template <class C>
void FromContiguous(benchmark::State& state) {
    using T = typename C::value_type;
    const std::vector<T> source = Values<T>(N(state));
    for (auto _ : state) {
        C array(Begin(source), End(source));
        Escape(array);
    }
    CountItems(state);
}

// assign(first, last) of n items from a contiguous range into an array that already holds n
// others.
template <class C>
void Assign(benchmark::State& state) {
    using T = typename C::value_type;
    const std::vector<T> source = Values<T>(N(state));
    const std::vector<T> before = Values<T>(N(state), 1);
    C array(Begin(before), End(before));
    for (auto _ : state) {
        array.assign(Begin(source), End(source));
        Escape(array);
    }
    CountItems(state);
}

// An array of n built from a contiguous range, then n more from one inserted at its middle.
template <class C>
void InsertRange(benchmark::State& state) {
    using T = typename C::value_type;
    const std::int32_t n = N(state);
    const std::vector<T> source = Values<T>(n);
    for (auto _ : state) {
        C array(Begin(source), End(source));
        array.insert(array.begin() + n / 2, Begin(source), End(source));
        Escape(array);
    }
    CountItems(state);
}

// The appending calls. The hand-written array appends with push_back in every row: an item
// stored at the end is the same store whichever call makes it.
struct PushBackCall {
    template <class C, class T>
    void operator()(C& array, const T& item) const {
        array.push_back(item);
    }
};
struct EmplaceBackCall {
    template <class C, class T>
    void operator()(C& array, const T& item) const {
        array.emplace_back(item);
    }
    template <class T>
    void operator()(ZeroedArray<T>& array, const T& item) const {
        array.push_back(item);
    }
};
struct InsertEndCall {
    template <class C, class T>
    void operator()(C& array, const T& item) const {
        array.insert(array.end(), item);
    }
    template <class T>
    void operator()(ZeroedArray<T>& array, const T& item) const {
        array.push_back(item);
    }
};

// n items appended one at a time to an empty array, with or without reserve(n) first.
template <class C, bool reserved, class Append = PushBackCall>
void PushBack(benchmark::State& state) {
    using T = typename C::value_type;
    const std::int32_t n = N(state);
    const std::vector<T> source = Values<T>(n);
    for (auto _ : state) {
        C array;
        if (reserved) {
            array.reserve(static_cast<std::size_t>(n));
        }
        for (const T& item : source) {
            Append()(array, item);
        }
        Escape(array);
    }
    CountItems(state);
}

// A copy of an array that push_back built, so that its capacity exceeds its count as it would
// in a client's program.
template <class C>
void CopyConstruct(benchmark::State& state) {
    using T = typename C::value_type;
    const std::vector<T> source = Values<T>(N(state));
    C built;
    for (const T& item : source) {
        built.push_back(item);
    }
    for (auto _ : state) {
        C copy(built);
        Escape(copy);
    }
    CountItems(state);
}

// A list of n assigned into a list of n other items.
template <class L>
void ListAssignSameLength(benchmark::State& state) {
    using T = typename L::value_type;
    const std::vector<T> items = Values<T>(N(state));
    const std::vector<T> others = Values<T>(N(state), 1);
    const L source(items.begin(), items.end());
    L target(others.begin(), others.end());
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(&target);
        benchmark::ClobberMemory();
    }
    CountItems(state);
}

// Lists of n and of n / 2 assigned in turn into one list, so that every assignment changes its
// length; an item is one of the n + n / 2 copied.
template <class L>
void ListAssignOtherLength(benchmark::State& state) {
    using T = typename L::value_type;
    const std::int32_t n = N(state);
    const std::vector<T> items = Values<T>(n);
    const L longer(items.begin(), items.end());
    const L shorter(items.begin(), items.begin() + n / 2);
    L target;
    for (auto _ : state) {
        target = longer;
        benchmark::DoNotOptimize(&target);
        target = shorter;
        benchmark::DoNotOptimize(&target);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (n + n / 2));
}

// ---- the list workloads against the floor and against the same nodes by hand

// A floor list of T: each insertion is the floor's one exported call, each release its RemoveAll.
template <class T>
struct FloorList : benchfloor::List {
    using value_type = T;
    FloorList() { itemSize = static_cast<std::int32_t>(sizeof(T)); }
    FloorList(const FloorList&) = delete;
    FloorList& operator=(const FloorList&) = delete;
    ~FloorList() { benchfloor::RemoveAll(*this); }
};

// n push_backs into an empty list, then its release.
template <class L>
void ListPushBack(benchmark::State& state) {
    using T = typename L::value_type;
    const std::vector<T> source = Values<T>(N(state));
    for (auto _ : state) {
        L list;
        for (const T& item : source) {
            if constexpr (std::is_base_of<benchfloor::List, L>::value) {
                benchfloor::InsertItemAfter(list, list.tail, &item);
            } else {
                list.push_back(item);
            }
        }
        benchmark::DoNotOptimize(&list);
        benchmark::ClobberMemory();
    }
    CountItems(state);
}

// n push_fronts into an empty list, then its release.
template <class L>
void ListPushFront(benchmark::State& state) {
    using T = typename L::value_type;
    const std::vector<T> source = Values<T>(N(state));
    for (auto _ : state) {
        L list;
        for (const T& item : source) {
            if constexpr (std::is_base_of<benchfloor::List, L>::value) {
                benchfloor::InsertItemAfter(list, nullptr, &item);
            } else {
                list.push_front(item);
            }
        }
        benchmark::DoNotOptimize(&list);
        benchmark::ClobberMemory();
    }
    CountItems(state);
}

// n insertions before one held inner node of a list of two, then the list's release.
template <class L>
void ListInsertHeld(benchmark::State& state) {
    using T = typename L::value_type;
    const std::vector<T> source = Values<T>(N(state));
    for (auto _ : state) {
        L list;
        if constexpr (std::is_base_of<benchfloor::List, L>::value) {
            benchfloor::InsertItemAfter(list, nullptr, &source[0]);
            benchfloor::Node* held = benchfloor::InsertItemAfter(list, list.tail, &source[0]);
            for (const T& item : source) {
                benchfloor::InsertItemAfter(list, held->prev, &item);
            }
        } else {
            list.push_back(source[0]);
            list.push_back(source[0]);
            const auto held = std::prev(list.end());
            for (const T& item : source) {
                list.insert(held, item);
            }
        }
        benchmark::DoNotOptimize(&list);
        benchmark::ClobberMemory();
    }
    CountItems(state);
}

// A list constructed from a contiguous range of n, then released.
template <class L>
void ListFromRange(benchmark::State& state) {
    using T = typename L::value_type;
    const std::vector<T> source = Values<T>(N(state));
    for (auto _ : state) {
        if constexpr (std::is_base_of<benchfloor::List, L>::value) {
            L list;
            for (const T* item = Begin(source); item != End(source); ++item) {
                benchfloor::InsertItemAfter(list, list.tail, item);
            }
            benchmark::DoNotOptimize(&list);
        } else {
            L list(Begin(source), End(source));
            benchmark::DoNotOptimize(&list);
        }
        benchmark::ClobberMemory();
    }
    CountItems(state);
}

// The list's nodes written by hand: a node and then its payload taken apart per item, in order,
// with a forward iterator that reads the links and the payload as fields. The scans' reference.
template <class T>
class HandNodes {
public:
    using value_type = T;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        explicit const_iterator(const benchfloor::Node* node) : node_(node) {}
        reference operator*() const { return *static_cast<const T*>(node_->data); }
        const_iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        friend bool operator==(const_iterator a, const_iterator b) { return a.node_ == b.node_; }
        friend bool operator!=(const_iterator a, const_iterator b) { return a.node_ != b.node_; }

    private:
        const benchfloor::Node* node_;
    };

    HandNodes() = default;
    HandNodes(const HandNodes&) = delete;
    HandNodes& operator=(const HandNodes&) = delete;
    ~HandNodes() {
        for (benchfloor::Node* node = tail_; node != nullptr;) {
            benchfloor::Node* before = node->prev;
            ::operator delete(node->data);
            ::operator delete(node);
            node = before;
        }
    }

    void push_back(const T& item) {
        auto* node = static_cast<benchfloor::Node*>(Take(sizeof(benchfloor::Node)));
        try {
            node->data = Take(sizeof(T));
        } catch (...) {
            ::operator delete(node);
            throw;
        }
        std::memcpy(node->data, &item, sizeof(T));
        node->prev = tail_;
        node->next = nullptr;
        (tail_ != nullptr ? tail_->next : header_) = node;
        tail_ = node;
    }

    const_iterator begin() const { return const_iterator(header_); }
    const_iterator end() const { return const_iterator(nullptr); }

private:
    benchfloor::Node* header_ = nullptr;
    benchfloor::Node* tail_ = nullptr;
};

// std::find over a list of n built by push_back, for a value it does not hold.
template <class L>
void ListFind(benchmark::State& state) {
    using T = typename L::value_type;
    L list;
    for (const T& item : Values<T>(N(state))) {
        list.push_back(item);
    }
    const L& items = list;
    const T absent = -1;
    for (auto _ : state) {
        auto at = std::find(items.begin(), items.end(), absent);
        benchmark::DoNotOptimize(at);
    }
    CountItems(state);
}

// std::accumulate over a list of n built by push_back.
template <class L>
void ListAccumulate(benchmark::State& state) {
    using T = typename L::value_type;
    L list;
    for (const T& item : Values<T>(N(state))) {
        list.push_back(item);
    }
    const L& items = list;
    for (auto _ : state) {
        T sum = std::accumulate(items.begin(), items.end(), T());
        benchmark::DoNotOptimize(sum);
    }
    CountItems(state);
}

template <class T>
using Typed = CTypedArray<T>;
template <class T>
using TypedList = CTypedList<T>;

template <class C>
Function AssignRow() {
    using It = const typename C::value_type*;
    if constexpr (HasRangeAssign<C, It>::value) {
        return Assign<C>;
    } else {
        return nullptr;
    }
}

template <class C>
Function InsertRangeRow() {
    using It = const typename C::value_type*;
    if constexpr (HasRangeInsert<C, It>::value) {
        return InsertRange<C>;
    } else {
        return nullptr;
    }
}

template <class T>
void AddWorkloads(std::vector<Workload>& out, const char* type) {
    const std::vector<std::int64_t> sizes{1000, 100000};
    auto named = [type](const char* workload) { return std::string(workload) + "-" + type; };
    auto array = [&](const char* workload, Function typed, Function vector) {
        out.push_back({named(workload), sizes, {{"Typed", typed}, {"Vector", vector}}});
    };
    // The array workloads whose typed rows pay for the zeroing, with the same work by hand.
    auto zeroed = [&](const char* workload, Function typed, Function byHand, Function vector) {
        out.push_back(
            {named(workload), sizes, {{"Typed", typed}, {"Zeroed", byHand}, {"Vector", vector}}});
    };
    auto list = [&](const char* workload, Function typed, Function std) {
        out.push_back({named(workload), sizes, {{"Typed", typed}, {"List", std}}});
    };
    zeroed("ArrayFromForward", FromForward<Typed<T>>, FromForward<ZeroedArray<T>>,
           FromForward<std::vector<T>>);
    array("ArrayFromContiguous", FromContiguous<Typed<T>>, FromContiguous<std::vector<T>>);
    array("ArrayAssign", AssignRow<Typed<T>>(), Assign<std::vector<T>>);
    zeroed("ArrayInsertRange", InsertRangeRow<Typed<T>>(), InsertRange<ZeroedArray<T>>,
           InsertRange<std::vector<T>>);
    // More sizes here, for the growth plot.
    out.push_back({named("ArrayPushBack"),
                   kGrowthSizes,
                   {{"Typed", PushBack<Typed<T>, false>},
                    {"Zeroed", PushBack<ZeroedArray<T>, false>},
                    {"Vector", PushBack<std::vector<T>, false>}}});
    zeroed("ArrayPushBackReserved", PushBack<Typed<T>, true>, PushBack<ZeroedArray<T>, true>,
           PushBack<std::vector<T>, true>);
    // The other appends, without and with reserve(n), as push_back's rows.
    auto appends = [&](const char* workload, const char* reservedWorkload, auto call) {
        using Call = decltype(call);
        zeroed(workload, PushBack<Typed<T>, false, Call>, PushBack<ZeroedArray<T>, false, Call>,
               PushBack<std::vector<T>, false, Call>);
        zeroed(reservedWorkload, PushBack<Typed<T>, true, Call>,
               PushBack<ZeroedArray<T>, true, Call>, PushBack<std::vector<T>, true, Call>);
    };
    appends("ArrayEmplaceBack", "ArrayEmplaceBackReserved", EmplaceBackCall());
    appends("ArrayInsertEnd", "ArrayInsertEndReserved", InsertEndCall());
    array("ArrayCopyConstruct", CopyConstruct<Typed<T>>, CopyConstruct<std::vector<T>>);
    list("ListAssignSameLength", ListAssignSameLength<TypedList<T>>,
         ListAssignSameLength<std::list<T>>);
    list("ListAssignOtherLength", ListAssignOtherLength<TypedList<T>>,
         ListAssignOtherLength<std::list<T>>);
    // The insertions against the floor, one exported call per insertion.
    auto floored = [&](const char* workload, Function typed, Function floor, Function std) {
        out.push_back(
            {named(workload), sizes, {{"Typed", typed}, {"Floor", floor}, {"List", std}}});
    };
    floored("ListPushBack", ListPushBack<TypedList<T>>, ListPushBack<FloorList<T>>,
            ListPushBack<std::list<T>>);
    floored("ListPushFront", ListPushFront<TypedList<T>>, ListPushFront<FloorList<T>>,
            ListPushFront<std::list<T>>);
    floored("ListInsertHeld", ListInsertHeld<TypedList<T>>, ListInsertHeld<FloorList<T>>,
            ListInsertHeld<std::list<T>>);
    floored("ListFromRange", ListFromRange<TypedList<T>>, ListFromRange<FloorList<T>>,
            ListFromRange<std::list<T>>);
    // The scans against the same nodes by hand, for the item that std::find and
    // std::accumulate take as it is.
    if constexpr (std::is_arithmetic<T>::value) {
        auto scan = [&](const char* workload, Function typed, Function byHand, Function std) {
            out.push_back(
                {named(workload), sizes, {{"Typed", typed}, {"Inline", byHand}, {"List", std}}});
        };
        scan("ListFind", ListFind<TypedList<T>>, ListFind<HandNodes<T>>, ListFind<std::list<T>>);
        scan("ListAccumulate", ListAccumulate<TypedList<T>>, ListAccumulate<HandNodes<T>>,
             ListAccumulate<std::list<T>>);
    }
}

} // namespace

std::vector<Workload> StdWorkloads() {
    std::vector<Workload> workloads;
    AddWorkloads<std::int32_t>(workloads, "int32");
    AddWorkloads<Pod32>(workloads, "pod32");
    return workloads;
}

} // namespace bench
