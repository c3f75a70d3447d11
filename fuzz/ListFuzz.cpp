// SPDX-License-Identifier: MIT
// Differential fuzz target for CBaseList: every input decodes into item sizes and a sequence of
// operations on two lists, each applied to the library and to a std::list mirror of the nodes,
// with out-of-memory injected where the input says. After every operation the two must agree on
// the result, the count, both ends, the node order walked both ways, every payload, the identity
// of every node and payload block, and the allocation requests made.
#include <Mintow/BaseList.h>

#include "FuzzSupport.h"

#include <cstring>
#include <iterator>
#include <list>
#include <new>
#include <optional>

namespace {

using fuzz::Byte;
using fuzz::Bytes;
using fuzz::kMax32;

constexpr std::int64_t kMaxNodes = 200;
constexpr std::int64_t kMaxNodeBytes = 1 << 16;
constexpr int kMaxOps = 512;

class FuzzList final : public CBaseList {
public:
    explicit FuzzList(std::int32_t itemSize) : CBaseList(itemSize) {}
    using CBaseList::count;
    using CBaseList::header;
    using CBaseList::itemSize;
    using CBaseList::tail;
};

using fuzz::ModelHeap;
using fuzz::Oom;

struct ModelNode {
    Bytes item;
    CListItem* node = nullptr;
    void* payload = nullptr;
    // While the operation that made the node is being compared: the requests that yielded it.
    std::int64_t nodeRequest = -1;
    std::int64_t payloadRequest = -1;
};

struct ModelList {
    std::int32_t itemSize = 0;
    std::list<ModelNode> nodes;
};

// Node creation as every insertion and copy does it: the node, then its payload.
ModelNode MakeNode(ModelHeap& heap, std::int64_t count, std::int32_t itemSize, const Bytes& item) {
    if (count == kMax32) {
        throw Oom{};
    }
    ModelNode made;
    made.nodeRequest = heap.Request(static_cast<std::int64_t>(sizeof(CListItem)));
    made.payloadRequest = heap.Request(itemSize);
    made.item = item;
    return made;
}

ModelList CopyOf(const ModelList& source, ModelHeap& heap) {
    ModelList copy;
    copy.itemSize = source.itemSize;
    for (const ModelNode& node : source.nodes) {
        copy.nodes.push_back(
            MakeNode(heap, static_cast<std::int64_t>(copy.nodes.size()), copy.itemSize, node.item));
    }
    return copy;
}

enum Op : Byte {
    kAddItem,
    kInsertHeaderItem,
    kInsertItemBefore,
    kInsertItemAfter,
    kReplaceItemData,
    kGetItemDataCopy,
    kWriteThroughPayload,
    kRemoveItem,
    kRemoveHeader,
    kRemoveTail,
    kRemoveAll,
    kCopyConstruct,
    kCopyAssign,
    kInsertAtCountLimit,
    kStandaloneNode,
    kOpCount
};

class Harness {
public:
    Harness(fuzz::Input& in, std::int32_t s0, std::int32_t s1) : in_(in) {
        const std::int32_t sizes[2] = {s0, s1};
        for (int i = 0; i < 2; ++i) {
            slot_[i] = i;
            libs_[i].emplace(sizes[i]);
            models_[i].itemSize = sizes[i];
        }
    }

    void Run() {
        for (int ops = 0; ops < kMaxOps && !in_.Empty(); ++ops) {
            Step();
            Verify(0);
            Verify(1);
        }
        for (auto& lib : libs_) {
            lib.reset();
        }
        FUZZ_CHECK(fuzzalloc::LiveTracked() == 0);
    }

private:
    FuzzList& Lib(int l) { return *libs_[slot_[l]]; }

    std::int64_t FailAt(std::int64_t requests) {
        const Byte f = in_.Next();
        if (f < 0xC0) {
            return -1;
        }
        return (f + 256 * in_.Next()) % (requests + 1);
    }

    // Runs one library call inside an allocator operation and compares it with the model's
    // outcome and requests.
    template <class LibCall>
    void Compare(std::int64_t failAt, bool modelOom, const ModelHeap& heap, LibCall&& call) {
        bool libOom = false;
        fuzzalloc::BeginOp(failAt);
        try {
            call();
        } catch (const std::bad_alloc& e) {
            libOom = true;
            FUZZ_CHECK(std::strcmp(e.what(), "bad allocation") == 0);
        }
        fuzzalloc::EndOp();
        FUZZ_CHECK(libOom == modelOom);
        FUZZ_CHECK(fuzzalloc::RequestCount() == static_cast<std::int64_t>(heap.sizes.size()));
        for (std::size_t i = 0; i < heap.sizes.size(); ++i) {
            const auto& request = fuzzalloc::RequestAt(static_cast<std::int64_t>(i));
            FUZZ_CHECK(static_cast<std::int64_t>(request.size) == heap.sizes[i]);
        }
    }

    // Gives the nodes made by the last operation the blocks its requests yielded.
    static void Resolve(ModelList& m) {
        for (ModelNode& node : m.nodes) {
            if (node.nodeRequest >= 0) {
                node.node = static_cast<CListItem*>(fuzzalloc::RequestAt(node.nodeRequest).block);
                node.payload = fuzzalloc::RequestAt(node.payloadRequest).block;
                node.nodeRequest = -1;
                node.payloadRequest = -1;
            }
        }
    }

    std::list<ModelNode>::iterator NodeAt(ModelList& m) {
        return std::next(m.nodes.begin(), static_cast<std::ptrdiff_t>(in_.Next() % m.nodes.size()));
    }

    // An item argument: from the input, or the payload of a node of either list (which holds
    // at least this list's item size).
    const void* ItemArgument(int l, Bytes& bytes) {
        const std::int32_t s = models_[l].itemSize;
        if (s < 0) {
            bytes.clear();
            return nullptr; // never read: the insertion fails first
        }
        const int from = in_.Next() % 3 == 0 ? 1 - l : l;
        ModelList& source = models_[from];
        if (in_.Next() % 2 == 0 && !source.nodes.empty() && source.itemSize >= s) {
            const ModelNode& node = *NodeAt(source);
            bytes.assign(node.item.begin(), node.item.begin() + s);
            return node.payload;
        }
        bytes = in_.Read(static_cast<std::size_t>(s));
        return nullptr;
    }

    void Step() {
        const Byte op = in_.Next() % kOpCount;
        const int l = in_.Next() % 2;
        FuzzList& lib = Lib(l);
        ModelList& m = models_[l];
        const std::int32_t s = m.itemSize;
        const auto count = static_cast<std::int64_t>(m.nodes.size());

        switch (op) {
        case kAddItem:
        case kInsertHeaderItem:
        case kInsertItemBefore:
        case kInsertItemAfter: {
            const bool beside = op == kInsertItemBefore || op == kInsertItemAfter;
            if (count >= kMaxNodes || (beside && m.nodes.empty())) {
                return;
            }
            auto at = beside ? NodeAt(m) : m.nodes.end();
            Bytes item;
            const void* pointer = ItemArgument(l, item);
            if (pointer == nullptr) {
                pointer = item.data();
            }
            const std::int64_t failAt = FailAt(2);
            ModelHeap heap(failAt);
            bool oom = false;
            ModelNode made;
            try {
                made = MakeNode(heap, count, s, item);
            } catch (const Oom&) {
                oom = true;
            }
            CListItem* result = nullptr;
            CListItem* node = beside ? at->node : nullptr;
            Compare(failAt, oom, heap, [&] {
                switch (op) {
                case kAddItem:
                    result = lib.AddItem(pointer);
                    break;
                case kInsertHeaderItem:
                    result = lib.InsertHeaderItem(pointer);
                    break;
                case kInsertItemBefore:
                    result = lib.InsertItemBefore(node, pointer);
                    break;
                default:
                    result = lib.InsertItemAfter(node, pointer);
                    break;
                }
            });
            if (oom) {
                return;
            }
            switch (op) {
            case kAddItem:
                at = m.nodes.end();
                break;
            case kInsertHeaderItem:
                at = m.nodes.begin();
                break;
            case kInsertItemAfter:
                ++at;
                break;
            default:
                break;
            }
            at = m.nodes.insert(at, std::move(made));
            Resolve(m);
            FUZZ_CHECK(result == at->node);
            return;
        }
        case kReplaceItemData: {
            if (m.nodes.empty()) {
                return;
            }
            auto at = NodeAt(m);
            Bytes item;
            const void* pointer = ItemArgument(l, item);
            if (pointer == nullptr) {
                pointer = item.data();
            }
            CListItem* result = nullptr;
            Compare(-1, false, ModelHeap(-1),
                    [&] { result = lib.ReplaceItemData(at->node, pointer); });
            FUZZ_CHECK(result == at->node);
            at->item = item;
            return;
        }
        case kGetItemDataCopy: {
            if (m.nodes.empty()) {
                return;
            }
            auto at = NodeAt(m);
            Bytes buffer(static_cast<std::size_t>(s), 0x5A);
            Compare(-1, false, ModelHeap(-1), [&] { lib.GetItemData(at->node, buffer.data()); });
            FUZZ_CHECK(buffer == at->item);
            return;
        }
        case kWriteThroughPayload: {
            if (m.nodes.empty()) {
                return;
            }
            auto at = NodeAt(m);
            void* payload = nullptr;
            Compare(-1, false, ModelHeap(-1), [&] { payload = lib.GetItemData(at->node); });
            FUZZ_CHECK(payload == at->payload);
            at->item = in_.Read(static_cast<std::size_t>(s));
            if (s > 0) {
                std::memcpy(payload, at->item.data(), at->item.size());
            }
            return;
        }
        case kRemoveItem:
        case kRemoveHeader:
        case kRemoveTail: {
            std::int32_t result = -1;
            if (op == kRemoveItem) {
                if (m.nodes.empty()) {
                    return;
                }
                auto at = NodeAt(m);
                CListItem* node = at->node;
                m.nodes.erase(at);
                Compare(-1, false, ModelHeap(-1), [&] { result = lib.RemoveItem(node); });
            } else {
                if (!m.nodes.empty()) {
                    m.nodes.erase(op == kRemoveHeader ? m.nodes.begin() : std::prev(m.nodes.end()));
                }
                Compare(-1, false, ModelHeap(-1), [&] {
                    result = op == kRemoveHeader ? lib.RemoveHeader() : lib.RemoveTail();
                });
            }
            FUZZ_CHECK(result == static_cast<std::int64_t>(m.nodes.size()));
            return;
        }
        case kRemoveAll:
            m.nodes.clear();
            Compare(-1, false, ModelHeap(-1), [&] { lib.RemoveAll(); });
            return;
        case kCopyConstruct:
        case kCopyAssign: {
            const int from = in_.Next() % 2;
            const ModelList& source = models_[from];
            const bool self = op == kCopyAssign && from == l;
            const std::int64_t failAt = FailAt(2 * static_cast<std::int64_t>(source.nodes.size()));
            ModelHeap heap(failAt);
            bool oom = false;
            ModelList copy;
            if (!self) {
                try {
                    copy = CopyOf(source, heap);
                } catch (const Oom&) {
                    oom = true;
                }
            }
            FuzzList& src = Lib(from);
            const int spare = 3 - slot_[0] - slot_[1];
            Compare(failAt, oom, heap, [&] {
                if (op == kCopyConstruct) {
                    libs_[spare].emplace(src);
                } else {
                    FUZZ_CHECK(&(lib = src) == &lib);
                }
            });
            if (oom || self) {
                return; // the target is as it was
            }
            if (op == kCopyConstruct) {
                libs_[slot_[l]].reset();
                slot_[l] = spare;
            }
            Resolve(copy);
            models_[l] = std::move(copy);
            return;
        }
        case kInsertAtCountLimit: {
            // A list already holding INT32_MAX nodes refuses any insertion like out-of-memory,
            // before asking for memory; the count is set directly, as no input could reach it.
            const Byte kind = in_.Next() % 4;
            Bytes item = in_.Read(static_cast<std::size_t>(s < 0 ? 0 : s));
            lib.count = kMax32;
            Compare(-1, true, ModelHeap(-1), [&] {
                switch (m.nodes.empty() ? kind % 2 : kind) {
                case 0:
                    lib.AddItem(item.data());
                    break;
                case 1:
                    lib.InsertHeaderItem(item.data());
                    break;
                case 2:
                    lib.InsertItemBefore(m.nodes.front().node, item.data());
                    break;
                default:
                    lib.InsertItemAfter(m.nodes.back().node, item.data());
                    break;
                }
            });
            lib.count = static_cast<std::int32_t>(count);
            return;
        }
        case kStandaloneNode: {
            // The largest payload is asked for only when the input makes it fail.
            static const std::int32_t kNodeSizes[] = {0, 1, 16, 7, -1, INT32_MIN, 1000, kMax32};
            const std::int32_t size = in_.Pick(kNodeSizes);
            const std::int64_t failAt = FailAt(1);
            ModelHeap heap(failAt, kMaxNodeBytes);
            bool oom = false;
            try {
                heap.Request(size);
            } catch (const Oom&) {
                oom = true;
            } catch (const fuzz::TooBig&) {
                return;
            }
            const std::int64_t live = fuzzalloc::LiveTracked();
            Compare(failAt, oom, heap, [&] {
                CListItem node(size);
                FUZZ_CHECK(node.GetNext() == nullptr && node.GetPrev() == nullptr);
            });
            FUZZ_CHECK(fuzzalloc::LiveTracked() == live);
            return;
        }
        default:
            return;
        }
    }

    void Verify(int l) {
        FuzzList& lib = Lib(l);
        const ModelList& m = models_[l];
        const auto count = static_cast<std::int64_t>(m.nodes.size());
        FUZZ_CHECK(lib.GetCount() == count);
        FUZZ_CHECK(lib.count == count);
        FUZZ_CHECK(lib.itemSize == m.itemSize);
        FUZZ_CHECK(lib.GetHeader() == lib.header);
        FUZZ_CHECK(lib.GetTail() == lib.tail);
        FUZZ_CHECK(lib.header == (m.nodes.empty() ? nullptr : m.nodes.front().node));
        FUZZ_CHECK(lib.tail == (m.nodes.empty() ? nullptr : m.nodes.back().node));
        CListItem* previous = nullptr;
        CListItem* node = lib.GetHeader();
        for (const ModelNode& want : m.nodes) {
            FUZZ_CHECK(node == want.node);
            FUZZ_CHECK(node->GetPrev() == previous);
            void* payload = lib.GetItemData(node);
            FUZZ_CHECK(payload == want.payload);
            if (!want.item.empty()) {
                FUZZ_CHECK(std::memcmp(payload, want.item.data(), want.item.size()) == 0);
            }
            previous = node;
            node = node->GetNext();
        }
        FUZZ_CHECK(node == nullptr);
        node = lib.GetTail();
        for (auto want = m.nodes.rbegin(); want != m.nodes.rend(); ++want) {
            FUZZ_CHECK(node == want->node);
            node = node->GetPrev();
        }
        FUZZ_CHECK(node == nullptr);
        const auto nodes =
            static_cast<std::int64_t>(models_[0].nodes.size() + models_[1].nodes.size());
        FUZZ_CHECK(fuzzalloc::LiveTracked() == 2 * nodes);
    }

    fuzz::Input& in_;
    // Three places for two lists, so that a copy can be made before the list it replaces goes.
    std::optional<FuzzList> libs_[3];
    int slot_[2];
    ModelList models_[2];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    static const std::int32_t kSizes[] = {16, 0, 1, 16, 3, 5, 7, 13, 64, -1, INT32_MIN, 33};
    const std::int32_t s0 = in.Pick(kSizes);
    // Mostly the same size for both, so that items pass between them; copies take the source's.
    const Byte other = in.Next();
    const std::int32_t s1 = other % 4 == 0 ? kSizes[(other / 4) % 12] : s0;
    Harness(in, s0, s1).Run();
    return 0;
}
