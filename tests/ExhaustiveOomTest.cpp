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
//
// Each operation is one row of its own (an Operation: its name, where it allocates, when it
// applies, what the model expects of it and the library call), so adding an operation is adding
// its row and using it in a workload.
#include "support/ListCheck.h"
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

using namespace testsupport;

constexpr std::int32_t kArrayItemSize = 16;
constexpr std::int32_t kListItemSizes[] = {16, 4};

// Two arrays (A, B) and two lists (L, M, of different item sizes) take part in every workload.
constexpr int A = 0;
constexpr int B = 1;
constexpr int L = 0;
constexpr int M = 1;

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
    std::int64_t made = 0;
    int site = -1; // where the failing allocation was, once it is reached: an index into the
                   // operation's sites

    /// The next allocation, at site `where` of the operation; false if it is the failing one.
    bool Next(int where) {
        ++made;
        if (made == failing) {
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
bool Grow(ArrayModel& a, std::int32_t newSize, Allocations& allocations, int site) {
    if (newSize > a.capacity) {
        if (!allocations.Next(site)) {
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

// ---- The operations ----

struct Step;

enum class On { Array, List };

struct Operation {
    const char* name;
    On on;
    // Where it allocates, in the order the model replays them; each must fail in some run.
    std::vector<const char*> sites;
    // The model of the step, its allocations replayed by `allocations`.
    Outcome (*model)(Model&, const Step&, Allocations&);
    // The library call; it allocates nothing but what the library allocates.
    void (*run)(World&, const Step&, const Prepared&);
    // The step applies at all in this state; otherwise the model and the library both skip it.
    // Null: whenever its target exists.
    bool (*applies)(const Model&, const Step&) = nullptr;
    // What the step needs that allocates. Null: the item Item(b) for the target.
    void (*prepare)(World&, const Model&, const Step&, Prepared&) = nullptr;
};

// One step of a workload: an operation on container `target` with two arguments, whose meaning
// each operation states beside its name below.
struct Step {
    Step(const Operation& operation, int on, std::int32_t first = 0, std::int32_t second = 0)
        : op(&operation), target(on), a(first), b(second) {}

    const Operation* op;
    int target;
    std::int32_t a;
    std::int32_t b;
};

bool Exists(const Model& m, const Step& s) {
    return s.op->on == On::Array ? m.arrays[s.target].exists : m.lists[s.target].exists;
}

// Beside the node at `position` a, clamped to the last node; skipped on an empty list.
bool HasNodes(const Model& m, const Step& s) {
    return m.lists[s.target].exists && !m.lists[s.target].items.empty();
}

// Copies and clones from array or list a into the target.
bool SourceArrayExists(const Model& m, const Step& s) {
    return m.arrays[s.a].exists;
}
bool BothArraysExist(const Model& m, const Step& s) {
    return m.arrays[s.target].exists && m.arrays[s.a].exists;
}
bool SourceListExists(const Model& m, const Step& s) {
    return m.lists[s.a].exists;
}
bool BothListsExist(const Model& m, const Step& s) {
    return m.lists[s.target].exists && m.lists[s.a].exists;
}

std::int32_t NodePosition(const ListModel& l, const Step& s) {
    return std::min(s.a, Count(l.items) - 1);
}

Outcome SetAtModel(Model& m, const Step& s, Allocations& allocations) {
    ArrayModel& a = m.arrays[s.target];
    if (s.a < 0) {
        return Outcome::Done;
    }
    if (s.a >= Count(a.items) && !Grow(a, s.a + 1, allocations, 0)) {
        return Outcome::Unchanged;
    }
    a.items[static_cast<std::size_t>(s.a)] = Item(s.b, kArrayItemSize);
    return Outcome::Done;
}

Outcome SetDataModel(Model& m, const Step& s, Allocations& allocations, std::vector<Bytes> items) {
    ArrayModel& a = m.arrays[s.target];
    a = ArrayModel{};
    if (!allocations.Next(0)) {
        return Outcome::FailedChanged;
    }
    a.block = true;
    a.capacity = s.b;
    a.items = std::move(items);
    return Outcome::Done;
}

// A list insertion takes the node, then its payload; into an empty list (sites 0, 1) or a
// non-empty one (sites 2, 3) where the operation tells them apart.
Outcome InsertModel(Model& m, const Step& s, Allocations& allocations, std::int32_t at,
                    bool byEmptiness) {
    ListModel& l = m.lists[s.target];
    const int site = byEmptiness && !l.items.empty() ? 2 : 0;
    if (!allocations.Next(site) || !allocations.Next(site + 1)) {
        return Outcome::Unchanged;
    }
    l.items.insert(l.items.begin() + at, Item(s.b, l.itemSize));
    return Outcome::Done;
}

// CloneFrom (assign false) and copy assignment (assign true) of array s.a into s.target. A clone
// into a smaller block gives the old block up first, so a failure leaves no block; assignment
// takes the new block first, so a failure changes nothing.
Outcome CopyArrayModel(Model& m, const Step& s, Allocations& allocations, bool assign) {
    if (assign && s.target == s.a) {
        return Outcome::Done;
    }
    ArrayModel& a = m.arrays[s.target];
    const std::vector<Bytes> items = m.arrays[s.a].items;
    if (a.capacity < Count(items)) {
        if (!assign) {
            a = ArrayModel{};
        }
        if (!allocations.Next(0)) {
            return assign ? Outcome::Unchanged : Outcome::FailedChanged;
        }
        a.block = true;
        a.capacity = Count(items) + CBaseArray::GROWTH_SLACK;
    }
    a.items = items;
    return Outcome::Done;
}

Outcome CopyListModel(Model& m, const Step& s, Allocations& allocations, bool assign) {
    if (assign && s.target == s.a) {
        return Outcome::Done;
    }
    ListModel& l = m.lists[s.target];
    const ListModel source = m.lists[s.a];
    // Assignment between equal item sizes makes only the nodes the target lacks.
    const std::size_t reused =
        assign && l.itemSize == source.itemSize ? std::min(l.items.size(), source.items.size()) : 0;
    for (std::size_t i = reused; i < source.items.size(); ++i) {
        if (!allocations.Next(0) || !allocations.Next(1)) {
            if (assign) {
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

void ListItem(World&, const Model& m, const Step& s, Prepared& p) {
    p.item = Item(s.b, m.lists[s.target].itemSize);
}

void ListItemBeside(World& w, const Model& m, const Step& s, Prepared& p) {
    ListItem(w, m, s, p);
    p.node = NodeAt(*w.lists[s.target], NodePosition(m.lists[s.target], s));
}

const std::vector<const char*> kInsertionSites = {
    "into an empty list: node", "into an empty list: payload", "into a non-empty list: node",
    "into a non-empty list: payload"};
const std::vector<const char*> kNodeSites = {"node", "payload"};

// SetSize(a: new size)
const Operation SetSize{
    "SetSize",
    On::Array,
    {"growth"},
    [](Model& m, const Step& s, Allocations& allocations) {
        ArrayModel& a = m.arrays[s.target];
        if (s.a >= 0 && s.a != Count(a.items) && !Grow(a, s.a, allocations, 0)) {
            return Outcome::Unchanged;
        }
        return Outcome::Done;
    },
    [](World& w, const Step& s, const Prepared&) { w.arrays[s.target]->SetSize(s.a); }};

// AddItem(b: value)
const Operation AddItem{
    "AddItem",
    On::Array,
    {"growth"},
    [](Model& m, const Step& s, Allocations& allocations) {
        ArrayModel& a = m.arrays[s.target];
        if (!Grow(a, Count(a.items) + 1, allocations, 0)) {
            return Outcome::Unchanged;
        }
        a.items.back() = Item(s.b, kArrayItemSize);
        return Outcome::Done;
    },
    [](World& w, const Step& s, const Prepared& p) { w.arrays[s.target]->AddItem(p.item.data()); }};

// SetAt(a: index, b: value)
const Operation SetAt{
    "SetAt", On::Array, {"growth"}, SetAtModel, [](World& w, const Step& s, const Prepared& p) {
        w.arrays[s.target]->SetAt(s.a, p.item.data());
    }};

// ReplaceItemAt(a: index, b: value)
const Operation ReplaceItemAt{"ReplaceItemAt",
                              On::Array,
                              {"growth"},
                              SetAtModel,
                              [](World& w, const Step& s, const Prepared& p) {
                                  w.arrays[s.target]->ReplaceItemAt(s.a, p.item.data());
                              }};

// InsertItemAt(a: index, b: value)
const Operation InsertItemAt{"InsertItemAt",
                             On::Array,
                             {"first growth", "second growth"},
                             [](Model& m, const Step& s, Allocations& allocations) {
                                 ArrayModel& a = m.arrays[s.target];
                                 if (s.a < 0) {
                                     return Outcome::Done;
                                 }
                                 const Bytes item = Item(s.b, kArrayItemSize);
                                 const std::int32_t n = Count(a.items);
                                 if (!Grow(a, n + 1, allocations, 0)) {
                                     return Outcome::Unchanged;
                                 }
                                 if (s.a < n) {
                                     a.items.insert(a.items.begin() + s.a, item);
                                     a.items.pop_back();
                                 } else if (s.a > n && !Grow(a, s.a + 1, allocations, 1)) {
                                     // The first growth stands: one zero item more than before.
                                     return Outcome::FailedChanged;
                                 }
                                 a.items[static_cast<std::size_t>(s.a)] = item;
                                 return Outcome::Done;
                             },
                             [](World& w, const Step& s, const Prepared& p) {
                                 w.arrays[s.target]->InsertItemAt(s.a, p.item.data());
                             }};

// CloneFrom(a: source array)
const Operation CloneFrom{"CloneFrom",
                          On::Array,
                          {"new block"},
                          [](Model& m, const Step& s, Allocations& allocations) {
                              return CopyArrayModel(m, s, allocations, false);
                          },
                          [](World& w, const Step& s, const Prepared&) {
                              w.arrays[s.target]->CloneFrom(&*w.arrays[s.a]);
                          },
                          BothArraysExist};

// SetData(a: first value, b: items): Item(a) .. Item(a + b - 1) from a caller's block.
const Operation SetData{"SetData",
                        On::Array,
                        {"new block"},
                        [](Model& m, const Step& s, Allocations& allocations) {
                            return SetDataModel(
                                m, s, allocations,
                                ItemsOf(ItemsBlock(s.a, s.b, kArrayItemSize), kArrayItemSize));
                        },
                        [](World& w, const Step& s, const Prepared& p) {
                            w.arrays[s.target]->SetData(p.block.data(), kArrayItemSize, s.b);
                        },
                        nullptr,
                        [](World&, const Model&, const Step& s, Prepared& p) {
                            p.block = ItemsBlock(s.a, s.b, kArrayItemSize);
                        }};

// SetData(a: first slot, b: items) from the array's own block; skipped while it has fewer.
const Operation SetDataInside{
    "SetData from its own block",
    On::Array,
    {"new block"},
    [](Model& m, const Step& s, Allocations& allocations) {
        const std::vector<Bytes>& items = m.arrays[s.target].items;
        return SetDataModel(m, s, allocations,
                            std::vector<Bytes>(items.begin() + s.a, items.begin() + s.a + s.b));
    },
    [](World& w, const Step& s, const Prepared&) {
        TestArray& a = *w.arrays[s.target];
        a.SetData(a.GetItemDataAddress(s.a), kArrayItemSize, s.b);
    },
    [](const Model& m, const Step& s) {
        return m.arrays[s.target].exists && s.a + s.b <= Count(m.arrays[s.target].items);
    }};

// The copy constructor (a: source array), into the target's place of its own.
const Operation CopyArray{"array copy constructor",
                          On::Array,
                          {"block"},
                          [](Model& m, const Step& s, Allocations& allocations) {
                              ArrayModel& a = m.arrays[s.target];
                              const ArrayModel source = m.arrays[s.a];
                              a = ArrayModel{};
                              if (source.block && !allocations.Next(0)) {
                                  a.exists = false;
                                  return Outcome::FailedChanged;
                              }
                              a = source;
                              return Outcome::Done;
                          },
                          [](World& w, const Step& s, const Prepared&) {
                              w.arrays[s.target].reset();
                              w.arrays[s.target].emplace(*w.arrays[s.a]);
                          },
                          SourceArrayExists};

// Copy assignment (a: source array).
const Operation AssignArray{
    "array copy assignment",
    On::Array,
    {"new block"},
    [](Model& m, const Step& s, Allocations& allocations) {
        return CopyArrayModel(m, s, allocations, true);
    },
    [](World& w, const Step& s, const Prepared&) { *w.arrays[s.target] = *w.arrays[s.a]; },
    BothArraysExist};

// RemoveAt(a: index)
const Operation RemoveAt{
    "RemoveAt",
    On::Array,
    {},
    [](Model& m, const Step& s, Allocations&) {
        std::vector<Bytes>& items = m.arrays[s.target].items;
        if (s.a >= 0 && s.a < Count(items)) {
            items.erase(items.begin() + s.a);
        }
        return Outcome::Done;
    },
    [](World& w, const Step& s, const Prepared&) { w.arrays[s.target]->RemoveAt(s.a); }};

// RemoveAll()
const Operation RemoveAll{
    "RemoveAll",
    On::Array,
    {},
    [](Model& m, const Step& s, Allocations&) {
        m.arrays[s.target] = ArrayModel{};
        return Outcome::Done;
    },
    [](World& w, const Step& s, const Prepared&) { w.arrays[s.target]->RemoveAll(); }};

// AddItem(b: value)
const Operation ListAdd{
    "list AddItem",
    On::List,
    kInsertionSites,
    [](Model& m, const Step& s, Allocations& allocations) {
        return InsertModel(m, s, allocations, Count(m.lists[s.target].items), true);
    },
    [](World& w, const Step& s, const Prepared& p) { w.lists[s.target]->AddItem(p.item.data()); },
    nullptr,
    ListItem};

// InsertHeaderItem(b: value)
const Operation ListHeader{"list InsertHeaderItem",
                           On::List,
                           kInsertionSites,
                           [](Model& m, const Step& s, Allocations& allocations) {
                               return InsertModel(m, s, allocations, 0, true);
                           },
                           [](World& w, const Step& s, const Prepared& p) {
                               w.lists[s.target]->InsertHeaderItem(p.item.data());
                           },
                           nullptr,
                           ListItem};

// InsertItemBefore(a: node position, b: value)
const Operation ListBefore{"list InsertItemBefore",
                           On::List,
                           kNodeSites,
                           [](Model& m, const Step& s, Allocations& allocations) {
                               return InsertModel(m, s, allocations,
                                                  NodePosition(m.lists[s.target], s), false);
                           },
                           [](World& w, const Step& s, const Prepared& p) {
                               w.lists[s.target]->InsertItemBefore(p.node, p.item.data());
                           },
                           HasNodes,
                           ListItemBeside};

// InsertItemAfter(a: node position, b: value)
const Operation ListAfter{"list InsertItemAfter",
                          On::List,
                          kNodeSites,
                          [](Model& m, const Step& s, Allocations& allocations) {
                              return InsertModel(m, s, allocations,
                                                 NodePosition(m.lists[s.target], s) + 1, false);
                          },
                          [](World& w, const Step& s, const Prepared& p) {
                              w.lists[s.target]->InsertItemAfter(p.node, p.item.data());
                          },
                          HasNodes,
                          ListItemBeside};

// The copy constructor (a: source list), into the target's place of its own.
const Operation CopyList{"list copy constructor",
                         On::List,
                         kNodeSites,
                         [](Model& m, const Step& s, Allocations& allocations) {
                             return CopyListModel(m, s, allocations, false);
                         },
                         [](World& w, const Step& s, const Prepared&) {
                             w.lists[s.target].reset();
                             w.lists[s.target].emplace(*w.lists[s.a]);
                         },
                         SourceListExists};

// Copy assignment (a: source list).
const Operation AssignList{
    "list copy assignment",
    On::List,
    kNodeSites,
    [](Model& m, const Step& s, Allocations& allocations) {
        return CopyListModel(m, s, allocations, true);
    },
    [](World& w, const Step& s, const Prepared&) { *w.lists[s.target] = *w.lists[s.a]; },
    BothListsExist};

// RemoveHeader()
const Operation ListRemoveHeader{
    "list RemoveHeader",
    On::List,
    {},
    [](Model& m, const Step& s, Allocations&) {
        std::vector<Bytes>& items = m.lists[s.target].items;
        if (!items.empty()) {
            items.erase(items.begin());
        }
        return Outcome::Done;
    },
    [](World& w, const Step& s, const Prepared&) { w.lists[s.target]->RemoveHeader(); }};

Prepared Prepare(World& w, const Model& m, const Step& s) {
    Prepared p;
    if (s.op->prepare != nullptr) {
        s.op->prepare(w, m, s, p);
    } else {
        p.item = Item(s.b, kArrayItemSize);
    }
    return p;
}

bool Applies(const Model& m, const Step& s) {
    return s.op->applies != nullptr ? s.op->applies(m, s) : Exists(m, s);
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
            id.nodes[i] = NodesOf(*w.lists[i]);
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
        if (l.itemSize != lm.itemSize) {
            why << name << ": item size " << l.itemSize << "; expected " << lm.itemSize;
            return why.str();
        }
        const ::testing::AssertionResult intact = ListHolds(l, lm.items);
        if (!intact) {
            why << name << ": " << intact.message();
            return why.str();
        }
    }
    return {};
}

// Every allocation site, named "operation: site".
std::string SiteName(const Operation& op, int site) {
    return std::string(op.name) + ": " + op.sites[static_cast<std::size_t>(site)];
}

struct Sweep {
    Sweep() { failed.reserve(256); }

    /// Whether site `site` of `op` failed in some run.
    bool Failed(const Operation& op, int site) const {
        return std::find(failed.begin(), failed.end(), std::make_pair(&op, site)) != failed.end();
    }

    std::int64_t failurePoints = 0;
    // The allocation sites seen failing. Reserved ahead, so that recording one allocates nothing
    // while the runs count the live blocks.
    std::vector<std::pair<const Operation*, int>> failed;
};

struct Workload {
    const char* name;
    std::vector<Step> steps;
};

// Runs the workload once with its allocation number `failAt` failing (0: none), and every one
// after it too when `sticky`. Returns whether the failure was reached; reports the first step
// that leaves a state the model does not expect.
bool RunOnce(const Workload& workload, std::int64_t failAt, bool sticky, Sweep& sweep) {
    const std::int64_t liveBefore = testsupport::Read().live;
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
            const testsupport::Counters start = testsupport::Read();
            if (failAt > 0 && !reached) {
                testsupport::FailAt(failAt - taken, sticky);
            } else if (reached && sticky) {
                testsupport::FailAt(1, true);
            }
            bool threw = false;
            bool message = true;
            try {
                s.op->run(w, s, p);
            } catch (const std::bad_alloc& e) {
                threw = true;
                message = std::strcmp(e.what(), "bad allocation") == 0;
            }
            testsupport::FailAt(0);
            const testsupport::Counters end = testsupport::Read();
            const std::int64_t requests = end.requests - start.requests;
            const std::int64_t failures = end.failures - start.failures;
            taken += requests;

            Allocations allocations{failures > 0 ? requests : 0};
            const Outcome outcome = s.op->model(m, s, allocations);
            std::ostringstream error;
            if (failures > 1) {
                error << "kept allocating after a failure";
            } else if (threw != (failures == 1)) {
                error << (threw ? "threw without a failing allocation"
                                : "a failing allocation did not throw");
            } else if (!message) {
                error << "the exception's what() is not \"bad allocation\"";
            } else if (allocations.made != requests) {
                error << requests << " allocation requests; expected " << allocations.made;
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
                              << s.op->name << "): " << error.str();
                ok = false;
            }
            if (threw) {
                sweep.failurePoints += reached ? 0 : 1;
                reached = true;
                if (!sweep.Failed(*s.op, allocations.site)) {
                    sweep.failed.emplace_back(s.op, allocations.site);
                }
            }
        }
    }
    if (ok && testsupport::Read().live != liveBefore) {
        ADD_FAILURE() << workload.name << ", failure at allocation " << failAt << ": "
                      << testsupport::Read().live - liveBefore
                      << " blocks still live after the containers are gone";
    }
    return reached;
}

// ---- The workloads ----

const Workload kWorkloads[] = {
    {"array growth through SetSize",
     {{SetSize, A, 0},
      {SetSize, A, 3},
      {SetAt, A, 1, 1},
      {SetSize, A, 13},
      {SetSize, A, 14},
      {SetSize, A, 2},
      {SetSize, A, -1},
      {SetSize, A, 30},
      {AddItem, A, 0, 2}}},
    {"array growth through AddItem",
     {{AddItem, A, 0, 0},
      {AddItem, A, 0, 1},
      {AddItem, A, 0, 2},
      {AddItem, A, 0, 3},
      {AddItem, A, 0, 4},
      {AddItem, A, 0, 5},
      {AddItem, A, 0, 6},
      {AddItem, A, 0, 7},
      {AddItem, A, 0, 8},
      {AddItem, A, 0, 9},
      {AddItem, A, 0, 10},
      {AddItem, A, 0, 11},
      {AddItem, A, 0, 12},
      {RemoveAt, A, 0},
      {AddItem, A, 0, 13},
      {SetSize, A, 22},
      {AddItem, A, 0, 14},
      {AddItem, A, 0, 15}}},
    {"array growth through SetAt and ReplaceItemAt",
     {{AddItem, A, 0, 0},
      {AddItem, A, 0, 1},
      {AddItem, A, 0, 2},
      {SetAt, A, 1, 3},
      {SetAt, A, 20, 4},
      {ReplaceItemAt, A, 25, 5},
      {ReplaceItemAt, A, 40, 6},
      {SetAt, A, -1, 7},
      {ReplaceItemAt, A, 2, 8},
      {SetAt, B, 0, 9},
      {ReplaceItemAt, B, 11, 10}}},
    {"array growth through InsertItemAt",
     {{SetSize, A, 1},
      {SetSize, A, 11},         // a full block of 11 slots
      {InsertItemAt, A, 0, 1},  // first growth replaces the block
      {InsertItemAt, A, 5, 2},  // within the capacity
      {InsertItemAt, A, 30, 3}, // first growth within, second replaces
      {SetSize, A, 41},
      {InsertItemAt, A, 60, 4}, // both growths replace the block
      {InsertItemAt, A, 61, 5}, // at the count, within the capacity
      {InsertItemAt, A, -1, 6},
      {InsertItemAt, B, 0, 7},
      {InsertItemAt, B, 12, 8},
      {InsertItemAt, B, 5, 9}}},
    {"CloneFrom",
     {{AddItem, A, 0, 0},
      {AddItem, A, 0, 1},
      {SetSize, B, 15},
      {SetAt, B, 3, 2},
      {CloneFrom, A, B}, // into a smaller block
      {CloneFrom, A, A},
      {RemoveAll, B},
      {AddItem, B, 0, 3},
      {CloneFrom, A, B}, // into a larger block
      {SetSize, B, 40},
      {CloneFrom, A, B},
      {RemoveAll, B},
      {CloneFrom, A, B},
      {AddItem, A, 0, 4},
      {CloneFrom, B, A}}},
    {"SetData",
     {{AddItem, A, 0, 0},
      {AddItem, A, 0, 1},
      {AddItem, A, 0, 2},
      {AddItem, A, 0, 3},
      {AddItem, A, 0, 4},
      {SetData, A, 10, 3},
      {SetDataInside, A, 1, 2},
      {SetData, A, 20, 0},
      {AddItem, A, 0, 5},
      {SetData, A, 30, 14},
      {SetDataInside, A, 0, 14},
      {SetDataInside, A, 3, 4},
      {SetDataInside, A, 0, 0},
      {AddItem, A, 0, 6}}},
    {"array copies",
     {{AddItem, A, 0, 0},
      {AddItem, A, 0, 1},
      {AddItem, A, 0, 2},
      {CopyArray, B, A},
      {AssignArray, A, B},
      {SetSize, B, 20},
      {SetAt, B, 19, 3},
      {AssignArray, A, B},
      {AssignArray, A, A},
      {AddItem, A, 0, 4},
      {RemoveAll, A},
      {CopyArray, B, A},
      {AssignArray, B, A},
      {SetData, A, 5, 0},
      {CopyArray, B, A},
      {AddItem, A, 0, 6},
      {CopyArray, B, A},
      {AssignArray, A, B},
      {AddItem, B, 0, 7}}},
    {"list insertions at the ends",
     {{ListAdd, L, 0, 0},
      {ListAdd, L, 0, 1},
      {ListHeader, M, 0, 2},
      {ListHeader, M, 0, 3},
      {ListHeader, L, 0, 4},
      {ListAdd, M, 0, 5},
      {ListRemoveHeader, L},
      {ListRemoveHeader, L},
      {ListRemoveHeader, L},
      {ListHeader, L, 0, 6},
      {ListAdd, L, 0, 7}}},
    {"list insertions beside a node",
     {{ListAdd, L, 0, 0},
      {ListBefore, L, 0, 1},
      {ListAfter, L, 1, 2},
      {ListBefore, L, 1, 3},
      {ListAfter, L, 0, 4},
      {ListBefore, L, 4, 5},
      {ListAfter, L, 5, 6},
      {ListHeader, M, 0, 7},
      {ListAfter, M, 0, 8},
      {ListBefore, M, 1, 9}}},
    {"list copies",
     {{ListAdd, L, 0, 0},
      {ListAdd, L, 0, 1},
      {ListAdd, L, 0, 2},
      {CopyList, M, L},
      {ListAdd, M, 0, 3},
      {AssignList, L, M},
      {AssignList, L, L},
      {ListHeader, L, 0, 4},
      {CopyList, M, L},
      {ListRemoveHeader, L},
      {ListRemoveHeader, L},
      {ListRemoveHeader, L},
      {ListRemoveHeader, L},
      {ListRemoveHeader, L},
      {CopyList, M, L},
      {AssignList, M, L},
      {ListAdd, M, 0, 5},
      {AssignList, L, M}}},
    {"list assignment reusing nodes",
     {{ListAdd, L, 0, 0},    {CopyList, M, L}, // M takes L's item size
      {ListAdd, L, 0, 1},    {ListAdd, L, 0, 2},    {ListAdd, L, 0, 3},
      {AssignList, M, L},                                               // three nodes missing
      {ListHeader, M, 0, 4}, {AssignList, L, M},                        // one missing
      {ListRemoveHeader, M}, {ListRemoveHeader, M}, {AssignList, L, M}, // two surplus
      {ListAdd, L, 0, 5},    {ListHeader, M, 0, 6}, {AssignList, M, L}, // the same length
      {ListRemoveHeader, L}, {ListRemoveHeader, L}, {ListRemoveHeader, L},
      {ListRemoveHeader, L}, {AssignList, M, L},                          // from an empty list
      {ListAdd, L, 0, 7},    {ListAdd, L, 0, 8},    {AssignList, M, L}}}, // into an empty list
    {"arrays and lists together",
     {{AddItem, A, 0, 0},
      {ListAdd, L, 0, 1},
      {InsertItemAt, A, 12, 2},
      {ListAfter, L, 0, 3},
      {CopyArray, B, A},
      {CopyList, M, L},
      {CloneFrom, A, B},
      {AssignList, L, M},
      {SetDataInside, B, 0, 2},
      {ListBefore, M, 0, 4},
      {AssignArray, A, B},
      {ListHeader, L, 0, 5},
      {SetData, B, 6, 1},
      {ListAdd, M, 0, 7}}},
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
    // Every allocation site of every operation the workloads use fails in some run.
    for (const Workload& workload : kWorkloads) {
        for (const Step& step : workload.steps) {
            for (int site = 0; site < static_cast<int>(step.op->sites.size()); ++site) {
                EXPECT_TRUE(sweep.Failed(*step.op, site))
                    << "never failed: " << SiteName(*step.op, site);
            }
        }
    }
    std::printf("exhaustive OOM: %lld failure points over %zu workloads, %zu allocation sites\n",
                static_cast<long long>(sweep.failurePoints), std::size(kWorkloads),
                sweep.failed.size());
}

} // namespace
