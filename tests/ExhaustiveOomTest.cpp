// SPDX-License-Identifier: MIT
// Exhaustive out-of-memory runs. Each workload is a script of container operations that together
// reach every allocation the library makes. It runs once for every allocation it makes, failing
// that one (1st, 2nd, ... until a run completes without reaching the failure), and the same again
// with every allocation after the first failure failing too. The script goes on after a failed
// step with whatever state the failure left, and after every step the containers are compared
// with a plain model that knows what each operation leaves behind when memory runs out.
//
// The allocator is armed only around the library call of each step, so the model, the checks and
// the framework allocate freely and the failure points count the library's requests alone.
#include "support/TestAllocator.h"
#include "support/TestContainers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kArrayItemSize = 16;
constexpr std::int32_t kListItemSizes[] = {16, 4};

enum class Op {
    SetSize,
    AddItem,
    SetAt,
    ReplaceItemAt,
    InsertItemAt,
    CloneFrom,
    SetData,       // from a caller's block
    SetDataInside, // from the array's own block
    CopyArray,     // the copy constructor, into a slot of its own
    AssignArray,
    RemoveAt,
    RemoveAllArray,
    ListAddItem,
    ListInsertHeader,
    ListInsertBefore,
    ListInsertAfter,
    CopyList,
    AssignList,
    ListRemoveHeader,
};

const char* Name(Op op) {
    static const char* const names[] = {
        "SetSize",
        "AddItem",
        "SetAt",
        "ReplaceItemAt",
        "InsertItemAt",
        "CloneFrom",
        "SetData",
        "SetData from its own block",
        "array copy constructor",
        "array copy assignment",
        "RemoveAt",
        "RemoveAll",
        "list AddItem",
        "list InsertHeaderItem",
        "list InsertItemBefore",
        "list InsertItemAfter",
        "list copy constructor",
        "list copy assignment",
        "list RemoveHeader",
    };
    static_assert(std::size(names) == static_cast<std::size_t>(Op::ListRemoveHeader) + 1,
                  "a name for every operation");
    return names[static_cast<std::size_t>(op)];
}

// Two arrays (A, B) and two lists (L, M, of different item sizes) take part in every workload.
constexpr int A = 0;
constexpr int B = 1;
constexpr int L = 0;
constexpr int M = 1;

struct Step {
    Op op;
    int target;
    int source;         // the other container of a copy
    std::int32_t index; // index, new size, node position or first slot, as the operation takes
    std::int32_t n;     // items for SetData
    int value;          // the item stored, as Item(value)
};

Step SetSize(int a, std::int32_t size) {
    return {Op::SetSize, a, 0, size, 0, 0};
}
Step Add(int a, int value) {
    return {Op::AddItem, a, 0, 0, 0, value};
}
Step SetAt(int a, std::int32_t i, int value) {
    return {Op::SetAt, a, 0, i, 0, value};
}
Step ReplaceAt(int a, std::int32_t i, int value) {
    return {Op::ReplaceItemAt, a, 0, i, 0, value};
}
Step InsertAt(int a, std::int32_t i, int value) {
    return {Op::InsertItemAt, a, 0, i, 0, value};
}
Step Clone(int a, int source) {
    return {Op::CloneFrom, a, source, 0, 0, 0};
}
// Items Item(value) .. Item(value + n - 1) from a caller's block.
Step SetData(int a, int value, std::int32_t n) {
    return {Op::SetData, a, 0, 0, n, value};
}
// Items first .. first + n - 1 of the array itself; skipped while it has fewer.
Step SetDataInside(int a, std::int32_t first, std::int32_t n) {
    return {Op::SetDataInside, a, 0, first, n, 0};
}
Step CopyArray(int a, int source) {
    return {Op::CopyArray, a, source, 0, 0, 0};
}
Step AssignArray(int a, int source) {
    return {Op::AssignArray, a, source, 0, 0, 0};
}
Step RemoveAt(int a, std::int32_t i) {
    return {Op::RemoveAt, a, 0, i, 0, 0};
}
Step RemoveAll(int a) {
    return {Op::RemoveAllArray, a, 0, 0, 0, 0};
}
Step ListAdd(int l, int value) {
    return {Op::ListAddItem, l, 0, 0, 0, value};
}
Step ListHeader(int l, int value) {
    return {Op::ListInsertHeader, l, 0, 0, 0, value};
}
// Beside the node at `position`, clamped to the last node; skipped on an empty list.
Step ListBefore(int l, std::int32_t position, int value) {
    return {Op::ListInsertBefore, l, 0, position, 0, value};
}
Step ListAfter(int l, std::int32_t position, int value) {
    return {Op::ListInsertAfter, l, 0, position, 0, value};
}
Step CopyList(int l, int source) {
    return {Op::CopyList, l, source, 0, 0, 0};
}
Step AssignList(int l, int source) {
    return {Op::AssignList, l, source, 0, 0, 0};
}
Step ListRemoveHeader(int l) {
    return {Op::ListRemoveHeader, l, 0, 0, 0, 0};
}

struct Workload {
    const char* name;
    std::vector<Step> steps;
};

// Where the library allocates; each one must fail in some run. A list insertion takes the node,
// then its payload: each pair below is in that order.
enum Site : int {
    kSetSizeGrowth,
    kAddItemGrowth,
    kSetAtGrowth,
    kReplaceItemAtGrowth,
    kInsertFirstGrowth,
    kInsertSecondGrowth,
    kCloneFrom,
    kSetData,
    kSetDataInside,
    kCopyArray,
    kAssignArray,
    kAddIntoEmpty,
    kAddIntoEmptyPayload,
    kAdd,
    kAddPayload,
    kHeaderIntoEmpty,
    kHeaderIntoEmptyPayload,
    kHeader,
    kHeaderPayload,
    kBefore,
    kBeforePayload,
    kAfter,
    kAfterPayload,
    kCopyList,
    kCopyListPayload,
    kAssignList,
    kAssignListPayload,
    kSiteCount
};

const char* const kSiteNames[kSiteCount] = {
    "array SetSize growth",
    "array AddItem growth",
    "array SetAt growth",
    "array ReplaceItemAt growth",
    "array InsertItemAt first growth",
    "array InsertItemAt second growth",
    "array CloneFrom",
    "array SetData",
    "array SetData from its own block",
    "array copy constructor",
    "array copy assignment",
    "list AddItem into an empty list: node",
    "list AddItem into an empty list: payload",
    "list AddItem into a non-empty list: node",
    "list AddItem into a non-empty list: payload",
    "list InsertHeaderItem into an empty list: node",
    "list InsertHeaderItem into an empty list: payload",
    "list InsertHeaderItem into a non-empty list: node",
    "list InsertHeaderItem into a non-empty list: payload",
    "list InsertItemBefore: node",
    "list InsertItemBefore: payload",
    "list InsertItemAfter: node",
    "list InsertItemAfter: payload",
    "list copy constructor: node",
    "list copy constructor: payload",
    "list copy assignment: node",
    "list copy assignment: payload",
};

// ---- The model ----

struct ArrayModel {
    bool exists = true;
    bool block = false;
    std::int32_t capacity = 0;
    std::vector<Bytes> items;
};

struct ListModel {
    bool exists = true;
    std::int32_t itemSize = 0;
    std::vector<Bytes> items;
};

struct Model {
    ArrayModel arrays[2];
    ListModel lists[2];

    Model() {
        lists[0].itemSize = kListItemSizes[0];
        lists[1].itemSize = kListItemSizes[1];
    }

    std::int64_t Blocks() const {
        std::int64_t blocks = 0;
        for (const ArrayModel& a : arrays) {
            blocks += a.exists && a.block ? 1 : 0;
        }
        for (const ListModel& l : lists) {
            blocks += l.exists ? 2 * static_cast<std::int64_t>(l.items.size()) : 0;
        }
        return blocks;
    }
};

enum class Outcome {
    Done,          // completed (or refused, or skipped)
    Unchanged,     // failed; every container exactly as before, down to the block and the nodes
    FailedChanged, // failed, leaving the state the model describes
};

// Replays one step's allocations in order: `failing` is the 1-based allocation of this step that
// the library saw fail, 0 if none did.
struct Allocations {
    std::int64_t failing;
    std::int64_t taken = 0;
    int site = -1; // where the failing allocation was, once it is reached

    bool Take(int where) {
        ++taken;
        if (taken == failing) {
            site = where;
            return false;
        }
        return true;
    }
};

std::int32_t Count(const std::vector<Bytes>& items) {
    return static_cast<std::int32_t>(items.size());
}

// The array's one growth step: beyond the capacity a block of newSize + 10 slots, else none.
bool Grow(ArrayModel& a, std::int32_t newSize, Allocations& allocations, Site site) {
    if (newSize > a.capacity) {
        if (!allocations.Take(site)) {
            return false;
        }
        a.capacity = newSize + CBaseArray::GROWTH_SLACK;
        a.block = true;
    }
    a.items.resize(static_cast<std::size_t>(newSize), Zeros(kArrayItemSize));
    return true;
}

Bytes ItemsBlock(int value, std::int32_t n, std::int32_t size) {
    Bytes block;
    for (std::int32_t i = 0; i < n; ++i) {
        const Bytes item = Item(value + i, size);
        block.insert(block.end(), item.begin(), item.end());
    }
    return block;
}

std::vector<Bytes> ItemsOf(const Bytes& block, std::int32_t size) {
    std::vector<Bytes> items;
    for (std::size_t at = 0; at < block.size(); at += static_cast<std::size_t>(size)) {
        items.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(at),
                           block.begin() + static_cast<std::ptrdiff_t>(at) + size);
    }
    return items;
}

// Whether the step applies at all in this state; a step the script cannot take is skipped by
// both the model and the library.
bool Applies(const Model& m, const Step& s) {
    switch (s.op) {
    case Op::CopyArray:
        return m.arrays[s.source].exists;
    case Op::CloneFrom:
    case Op::AssignArray:
        return m.arrays[s.target].exists && m.arrays[s.source].exists;
    case Op::SetDataInside:
        return m.arrays[s.target].exists && s.index + s.n <= Count(m.arrays[s.target].items);
    case Op::SetSize:
    case Op::AddItem:
    case Op::SetAt:
    case Op::ReplaceItemAt:
    case Op::InsertItemAt:
    case Op::SetData:
    case Op::RemoveAt:
    case Op::RemoveAllArray:
        return m.arrays[s.target].exists;
    case Op::CopyList:
        return m.lists[s.source].exists;
    case Op::AssignList:
        return m.lists[s.target].exists && m.lists[s.source].exists;
    case Op::ListInsertBefore:
    case Op::ListInsertAfter:
        return m.lists[s.target].exists && !m.lists[s.target].items.empty();
    case Op::ListAddItem:
    case Op::ListInsertHeader:
    case Op::ListRemoveHeader:
        return m.lists[s.target].exists;
    }
    return false;
}

std::int32_t NodePosition(const ListModel& l, const Step& s) {
    return std::min(s.index, Count(l.items) - 1);
}

// Applies the step to the model as the headers promise, its allocations replayed by
// `allocations`.
Outcome Apply(Model& m, const Step& s, Allocations& allocations) {
    ArrayModel& a = m.arrays[s.target];
    ListModel& l = m.lists[s.target];
    const Bytes arrayItem = Item(s.value, kArrayItemSize);
    switch (s.op) {
    case Op::SetSize:
        if (s.index >= 0 && s.index != Count(a.items) &&
            !Grow(a, s.index, allocations, kSetSizeGrowth)) {
            return Outcome::Unchanged;
        }
        return Outcome::Done;
    case Op::AddItem:
        if (!Grow(a, Count(a.items) + 1, allocations, kAddItemGrowth)) {
            return Outcome::Unchanged;
        }
        a.items.back() = arrayItem;
        return Outcome::Done;
    case Op::SetAt:
    case Op::ReplaceItemAt:
        if (s.index < 0) {
            return Outcome::Done;
        }
        if (s.index >= Count(a.items) &&
            !Grow(a, s.index + 1, allocations,
                  s.op == Op::SetAt ? kSetAtGrowth : kReplaceItemAtGrowth)) {
            return Outcome::Unchanged;
        }
        a.items[static_cast<std::size_t>(s.index)] = arrayItem;
        return Outcome::Done;
    case Op::InsertItemAt: {
        if (s.index < 0) {
            return Outcome::Done;
        }
        const std::int32_t n = Count(a.items);
        if (!Grow(a, n + 1, allocations, kInsertFirstGrowth)) {
            return Outcome::Unchanged;
        }
        if (s.index < n) {
            a.items.insert(a.items.begin() + s.index, arrayItem);
            a.items.pop_back();
        } else if (s.index > n && !Grow(a, s.index + 1, allocations, kInsertSecondGrowth)) {
            // The first growth stands: one zero item more than before.
            return Outcome::FailedChanged;
        }
        a.items[static_cast<std::size_t>(s.index)] = arrayItem;
        return Outcome::Done;
    }
    case Op::CloneFrom: {
        const std::vector<Bytes> items = m.arrays[s.source].items;
        if (a.capacity < Count(items)) {
            // The old block goes first.
            a = ArrayModel{};
            if (!allocations.Take(kCloneFrom)) {
                return Outcome::FailedChanged;
            }
            a.block = true;
            a.capacity = Count(items) + CBaseArray::GROWTH_SLACK;
        }
        a.items = items;
        return Outcome::Done;
    }
    case Op::SetData:
    case Op::SetDataInside: {
        const std::vector<Bytes> items =
            s.op == Op::SetData
                ? ItemsOf(ItemsBlock(s.value, s.n, kArrayItemSize), kArrayItemSize)
                : std::vector<Bytes>(a.items.begin() + s.index, a.items.begin() + s.index + s.n);
        a = ArrayModel{};
        if (!allocations.Take(s.op == Op::SetData ? kSetData : kSetDataInside)) {
            return Outcome::FailedChanged;
        }
        a.block = true;
        a.capacity = s.n;
        a.items = items;
        return Outcome::Done;
    }
    case Op::CopyArray: {
        const ArrayModel source = m.arrays[s.source];
        a = ArrayModel{};
        if (source.block && !allocations.Take(kCopyArray)) {
            a.exists = false;
            return Outcome::FailedChanged;
        }
        a = source;
        return Outcome::Done;
    }
    case Op::AssignArray: {
        if (s.target == s.source) {
            return Outcome::Done;
        }
        const std::vector<Bytes> items = m.arrays[s.source].items;
        if (a.capacity < Count(items)) {
            // The new block comes first.
            if (!allocations.Take(kAssignArray)) {
                return Outcome::Unchanged;
            }
            a.block = true;
            a.capacity = Count(items) + CBaseArray::GROWTH_SLACK;
        }
        a.items = items;
        return Outcome::Done;
    }
    case Op::RemoveAt:
        if (s.index >= 0 && s.index < Count(a.items)) {
            a.items.erase(a.items.begin() + s.index);
        }
        return Outcome::Done;
    case Op::RemoveAllArray:
        a = ArrayModel{};
        return Outcome::Done;
    case Op::ListAddItem:
    case Op::ListInsertHeader:
    case Op::ListInsertBefore:
    case Op::ListInsertAfter: {
        const bool empty = l.items.empty();
        const int site = s.op == Op::ListAddItem        ? (empty ? kAddIntoEmpty : kAdd)
                         : s.op == Op::ListInsertHeader ? (empty ? kHeaderIntoEmpty : kHeader)
                         : s.op == Op::ListInsertBefore ? kBefore
                                                        : kAfter;
        if (!allocations.Take(site) || !allocations.Take(site + 1)) {
            return Outcome::Unchanged;
        }
        std::int32_t at = 0;
        switch (s.op) {
        case Op::ListAddItem:
            at = Count(l.items);
            break;
        case Op::ListInsertBefore:
            at = NodePosition(l, s);
            break;
        case Op::ListInsertAfter:
            at = NodePosition(l, s) + 1;
            break;
        default:
            break;
        }
        l.items.insert(l.items.begin() + at, Item(s.value, l.itemSize));
        return Outcome::Done;
    }
    case Op::CopyList:
    case Op::AssignList: {
        if (s.op == Op::AssignList && s.target == s.source) {
            return Outcome::Done;
        }
        const ListModel source = m.lists[s.source];
        const int site = s.op == Op::CopyList ? kCopyList : kAssignList;
        for (std::size_t i = 0; i < source.items.size(); ++i) {
            if (!allocations.Take(site) || !allocations.Take(site + 1)) {
                if (s.op == Op::AssignList) {
                    return Outcome::Unchanged;
                }
                l = ListModel{};
                l.exists = false;
                return Outcome::FailedChanged;
            }
        }
        l = source;
        return Outcome::Done;
    }
    case Op::ListRemoveHeader:
        if (!l.items.empty()) {
            l.items.erase(l.items.begin());
        }
        return Outcome::Done;
    }
    return Outcome::Done;
}

// ---- The containers ----

struct World {
    std::optional<TestArray> arrays[2];
    std::optional<TestList> lists[2];

    World() {
        arrays[0].emplace(kArrayItemSize);
        arrays[1].emplace(kArrayItemSize);
        lists[0].emplace(kListItemSizes[0]);
        lists[1].emplace(kListItemSizes[1]);
    }
};

CListItem* NodeAt(TestList& list, std::int32_t position) {
    CListItem* node = list.GetHeader();
    for (std::int32_t i = 0; i < position; ++i) {
        node = node->GetNext();
    }
    return node;
}

// What a step needs that allocates, made before the allocator is armed.
struct Prepared {
    Bytes item;
    Bytes block;
    CListItem* node = nullptr;
};

Prepared Prepare(World& w, const Model& m, const Step& s) {
    Prepared p;
    switch (s.op) {
    case Op::SetData:
        p.block = ItemsBlock(s.value, s.n, kArrayItemSize);
        break;
    case Op::ListAddItem:
    case Op::ListInsertHeader:
    case Op::ListInsertBefore:
    case Op::ListInsertAfter:
        p.item = Item(s.value, m.lists[s.target].itemSize);
        if (s.op == Op::ListInsertBefore || s.op == Op::ListInsertAfter) {
            p.node = NodeAt(*w.lists[s.target], NodePosition(m.lists[s.target], s));
        }
        break;
    default:
        p.item = Item(s.value, kArrayItemSize);
        break;
    }
    return p;
}

// The library call of the step; it allocates nothing but what the library allocates.
void Run(World& w, const Step& s, const Prepared& p) {
    std::optional<TestArray>& a = w.arrays[s.target];
    std::optional<TestList>& l = w.lists[s.target];
    switch (s.op) {
    case Op::SetSize:
        a->SetSize(s.index);
        break;
    case Op::AddItem:
        a->AddItem(p.item.data());
        break;
    case Op::SetAt:
        a->SetAt(s.index, p.item.data());
        break;
    case Op::ReplaceItemAt:
        a->ReplaceItemAt(s.index, p.item.data());
        break;
    case Op::InsertItemAt:
        a->InsertItemAt(s.index, p.item.data());
        break;
    case Op::CloneFrom:
        a->CloneFrom(&*w.arrays[s.source]);
        break;
    case Op::SetData:
        a->SetData(p.block.data(), kArrayItemSize, s.n);
        break;
    case Op::SetDataInside:
        a->SetData(a->GetItemDataAddress(s.index), kArrayItemSize, s.n);
        break;
    case Op::CopyArray:
        a.reset();
        a.emplace(*w.arrays[s.source]);
        break;
    case Op::AssignArray:
        *a = *w.arrays[s.source];
        break;
    case Op::RemoveAt:
        a->RemoveAt(s.index);
        break;
    case Op::RemoveAllArray:
        a->RemoveAll();
        break;
    case Op::ListAddItem:
        l->AddItem(p.item.data());
        break;
    case Op::ListInsertHeader:
        l->InsertHeaderItem(p.item.data());
        break;
    case Op::ListInsertBefore:
        l->InsertItemBefore(p.node, p.item.data());
        break;
    case Op::ListInsertAfter:
        l->InsertItemAfter(p.node, p.item.data());
        break;
    case Op::CopyList:
        l.reset();
        l.emplace(*w.lists[s.source]);
        break;
    case Op::AssignList:
        *l = *w.lists[s.source];
        break;
    case Op::ListRemoveHeader:
        l->RemoveHeader();
        break;
    }
}

// The blocks and nodes of every container, to show that a failure left them in place.
struct Identity {
    void* blocks[2] = {};
    std::vector<CListItem*> nodes[2];
    bool operator==(const Identity& o) const {
        return blocks[0] == o.blocks[0] && blocks[1] == o.blocks[1] && nodes[0] == o.nodes[0] &&
               nodes[1] == o.nodes[1];
    }
};

Identity Identify(World& w) {
    Identity id;
    for (int i = 0; i < 2; ++i) {
        id.blocks[i] = w.arrays[i] ? w.arrays[i]->GetData() : nullptr;
        if (w.lists[i]) {
            for (CListItem* n = w.lists[i]->GetHeader(); n != nullptr; n = n->GetNext()) {
                id.nodes[i].push_back(n);
            }
        }
    }
    return id;
}

// An empty string when the containers are exactly as the model says.
std::string Compare(World& w, const Model& m) {
    std::ostringstream why;
    for (int i = 0; i < 2; ++i) {
        const ArrayModel& am = m.arrays[i];
        const char* name = i == 0 ? "array A" : "array B";
        if (w.arrays[i].has_value() != am.exists) {
            why << name << (am.exists ? " is gone" : " exists");
            return why.str();
        }
        if (!am.exists) {
            continue;
        }
        const TestArray& a = *w.arrays[i];
        if ((a.GetData() != nullptr) != am.block || a.capacity != am.capacity ||
            a.GetCount() != Count(am.items)) {
            why << name << ": block " << (a.GetData() != nullptr) << ", capacity " << a.capacity
                << ", count " << a.GetCount() << "; expected block " << am.block << ", capacity "
                << am.capacity << ", count " << am.items.size();
            return why.str();
        }
        if (a.Items() != am.items) {
            why << name << ": wrong items";
            return why.str();
        }
        if (!a.FreeSlotsZero()) {
            why << name << ": a free slot is not zero";
            return why.str();
        }
    }
    for (int i = 0; i < 2; ++i) {
        const ListModel& lm = m.lists[i];
        const char* name = i == 0 ? "list L" : "list M";
        if (w.lists[i].has_value() != lm.exists) {
            why << name << (lm.exists ? " is gone" : " exists");
            return why.str();
        }
        if (!lm.exists) {
            continue;
        }
        TestList& l = *w.lists[i];
        if (l.itemSize != lm.itemSize || l.GetCount() != Count(lm.items)) {
            why << name << ": item size " << l.itemSize << ", count " << l.GetCount()
                << "; expected " << lm.itemSize << ", " << lm.items.size();
            return why.str();
        }
        std::vector<CListItem*> forward;
        CListItem* previous = nullptr;
        for (CListItem* n = l.GetHeader(); n != nullptr && forward.size() <= lm.items.size();
             n = n->GetNext()) {
            if (n->GetPrev() != previous) {
                why << name << ": prev link broken at node " << forward.size();
                return why.str();
            }
            forward.push_back(n);
            previous = n;
        }
        if (forward.size() != lm.items.size() || previous != l.GetTail()) {
            why << name << ": the walk from the header does not end at the tail after "
                << lm.items.size() << " nodes";
            return why.str();
        }
        for (std::size_t k = 0; k < forward.size(); ++k) {
            if (l.ItemOf(forward[k]) != lm.items[k]) {
                why << name << ": wrong item at " << k;
                return why.str();
            }
        }
    }
    return {};
}

struct Sweep {
    std::int64_t failurePoints = 0;
    bool failed[kSiteCount] = {}; // allocation sites seen failing
};

// Runs the workload once with its allocation number `failAt` failing (0: none), and every one
// after it too when `sticky`. Returns whether the failure was reached; reports the first step
// that leaves a state the model does not expect.
bool RunOnce(const Workload& workload, std::int64_t failAt, bool sticky, Sweep& sweep) {
    const std::int64_t liveBefore = testalloc::Read().live;
    bool reached = false;
    bool ok = true;
    {
        World w;
        Model m;
        std::int64_t taken = 0; // allocations before the current step
        for (std::size_t k = 0; k < workload.steps.size() && ok; ++k) {
            const Step& s = workload.steps[k];
            if (!Applies(m, s)) {
                continue;
            }
            const Prepared p = Prepare(w, m, s);
            const Identity before = Identify(w);
            const std::int64_t blocksBefore = m.Blocks();
            const testalloc::Counters start = testalloc::Read();
            if (failAt > 0 && !reached) {
                testalloc::FailAt(failAt - taken, sticky);
            } else if (reached && sticky) {
                testalloc::FailAt(1, true);
            }
            bool threw = false;
            bool message = true;
            try {
                Run(w, s, p);
            } catch (const std::bad_alloc& e) {
                threw = true;
                message = std::strcmp(e.what(), "bad allocation") == 0;
            }
            testalloc::FailAt(0);
            const testalloc::Counters end = testalloc::Read();
            const std::int64_t requests = end.requests - start.requests;
            const std::int64_t failures = end.failures - start.failures;
            taken += requests;

            Allocations allocations{failures > 0 ? requests : 0};
            const Outcome outcome = Apply(m, s, allocations);
            std::ostringstream error;
            if (failures > 1) {
                error << "kept allocating after a failure";
            } else if (threw != (failures == 1)) {
                error << (threw ? "threw without a failing allocation"
                                : "a failing allocation did not throw");
            } else if (!message) {
                error << "the exception's what() is not \"bad allocation\"";
            } else if (allocations.taken != requests) {
                error << requests << " allocation requests; expected " << allocations.taken;
            } else if (threw && outcome == Outcome::Done) {
                error << "failed where the model completes";
            } else if (end.live - start.live != m.Blocks() - blocksBefore) {
                error << end.live - start.live << " blocks more live; expected "
                      << m.Blocks() - blocksBefore;
            } else if (outcome == Outcome::Unchanged && !(Identify(w) == before)) {
                error << "a block or node was replaced";
            } else {
                error << Compare(w, m);
            }
            if (!error.str().empty()) {
                ADD_FAILURE() << workload.name << ", " << (sticky ? "sticky " : "")
                              << "failure at allocation " << failAt << ", step " << k << " ("
                              << Name(s.op) << "): " << error.str();
                ok = false;
            }
            if (threw) {
                sweep.failurePoints += reached ? 0 : 1;
                reached = true;
                sweep.failed[allocations.site] = true;
            }
        }
    }
    if (ok && testalloc::Read().live != liveBefore) {
        ADD_FAILURE() << workload.name << ", failure at allocation " << failAt << ": "
                      << testalloc::Read().live - liveBefore
                      << " blocks still live after the containers are gone";
    }
    return reached;
}

// ---- The workloads ----

const Workload kWorkloads[] = {
    {"array growth through SetSize",
     {SetSize(A, 0), SetSize(A, 3), SetAt(A, 1, 1), SetSize(A, 13), SetSize(A, 14), SetSize(A, 2),
      SetSize(A, -1), SetSize(A, 30), Add(A, 2)}},
    {"array growth through AddItem",
     {Add(A, 0), Add(A, 1), Add(A, 2), Add(A, 3), Add(A, 4), Add(A, 5), Add(A, 6), Add(A, 7),
      Add(A, 8), Add(A, 9), Add(A, 10), Add(A, 11), Add(A, 12), RemoveAt(A, 0), Add(A, 13),
      SetSize(A, 22), Add(A, 14), Add(A, 15)}},
    {"array growth through SetAt and ReplaceItemAt",
     {Add(A, 0), Add(A, 1), Add(A, 2), SetAt(A, 1, 3), SetAt(A, 20, 4), ReplaceAt(A, 25, 5),
      ReplaceAt(A, 40, 6), SetAt(A, -1, 7), ReplaceAt(A, 2, 8), SetAt(B, 0, 9),
      ReplaceAt(B, 11, 10)}},
    {"array growth through InsertItemAt",
     {SetSize(A, 1), SetSize(A, 11),      // a full block of 11 slots
      InsertAt(A, 0, 1),                  // first growth replaces the block
      InsertAt(A, 5, 2),                  // within the capacity
      InsertAt(A, 30, 3),                 // first growth within, second replaces
      SetSize(A, 41), InsertAt(A, 60, 4), // both growths replace the block
      InsertAt(A, 61, 5),                 // at the count, within the capacity
      InsertAt(A, -1, 6), InsertAt(B, 0, 7), InsertAt(B, 12, 8), InsertAt(B, 5, 9)}},
    {"CloneFrom",
     {Add(A, 0), Add(A, 1), SetSize(B, 15), SetAt(B, 3, 2), Clone(A, B), // into a smaller block
      Clone(A, A), RemoveAll(B), Add(B, 3), Clone(A, B),                 // into a larger block
      SetSize(B, 40), Clone(A, B), RemoveAll(B), Clone(A, B), Add(A, 4), Clone(B, A)}},
    {"SetData",
     {Add(A, 0), Add(A, 1), Add(A, 2), Add(A, 3), Add(A, 4), SetData(A, 10, 3),
      SetDataInside(A, 1, 2), SetData(A, 20, 0), Add(A, 5), SetData(A, 30, 14),
      SetDataInside(A, 0, 14), SetDataInside(A, 3, 4), SetDataInside(A, 0, 0), Add(A, 6)}},
    {"array copies",
     {Add(A, 0), Add(A, 1), Add(A, 2), CopyArray(B, A), AssignArray(A, B), SetSize(B, 20),
      SetAt(B, 19, 3), AssignArray(A, B), AssignArray(A, A), Add(A, 4), RemoveAll(A),
      CopyArray(B, A), AssignArray(B, A), SetData(A, 5, 0), CopyArray(B, A), Add(A, 6),
      CopyArray(B, A), AssignArray(A, B), Add(B, 7)}},
    {"list insertions at the ends",
     {ListAdd(L, 0), ListAdd(L, 1), ListHeader(M, 2), ListHeader(M, 3), ListHeader(L, 4),
      ListAdd(M, 5), ListRemoveHeader(L), ListRemoveHeader(L), ListRemoveHeader(L),
      ListHeader(L, 6), ListAdd(L, 7)}},
    {"list insertions beside a node",
     {ListAdd(L, 0), ListBefore(L, 0, 1), ListAfter(L, 1, 2), ListBefore(L, 1, 3),
      ListAfter(L, 0, 4), ListBefore(L, 4, 5), ListAfter(L, 5, 6), ListHeader(M, 7),
      ListAfter(M, 0, 8), ListBefore(M, 1, 9)}},
    {"list copies",
     {ListAdd(L, 0), ListAdd(L, 1), ListAdd(L, 2), CopyList(M, L), ListAdd(M, 3), AssignList(L, M),
      AssignList(L, L), ListHeader(L, 4), CopyList(M, L), ListRemoveHeader(L), ListRemoveHeader(L),
      ListRemoveHeader(L), ListRemoveHeader(L), ListRemoveHeader(L), CopyList(M, L),
      AssignList(M, L), ListAdd(M, 5), AssignList(L, M)}},
    {"arrays and lists together",
     {Add(A, 0), ListAdd(L, 1), InsertAt(A, 12, 2), ListAfter(L, 0, 3), CopyArray(B, A),
      CopyList(M, L), Clone(A, B), AssignList(L, M), SetDataInside(B, 0, 2), ListBefore(M, 0, 4),
      AssignArray(A, B), ListHeader(L, 5), SetData(B, 6, 1), ListAdd(M, 7)}},
};

TEST(ExhaustiveOom, EveryFailurePointLeavesThePromisedState) {
    Sweep sweep;
    for (const Workload& workload : kWorkloads) {
        for (const bool sticky : {false, true}) {
            std::int64_t failAt = 1;
            while (RunOnce(workload, failAt, sticky, sweep) && !HasFailure()) {
                ++failAt;
            }
            ASSERT_FALSE(HasFailure());
            EXPECT_GT(failAt, 1) << workload.name << " allocates nothing";
        }
    }
    for (int site = 0; site < kSiteCount; ++site) {
        EXPECT_TRUE(sweep.failed[site]) << "never failed: " << kSiteNames[site];
    }
    std::printf("exhaustive OOM: %lld failure points over %zu workloads\n",
                static_cast<long long>(sweep.failurePoints), std::size(kWorkloads));
}

} // namespace
