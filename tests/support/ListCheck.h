// SPDX-License-Identifier: MIT
// The integrity walk of a list, for every test that looks at one.
#ifndef MINTOW_TESTS_LISTCHECK_H
#define MINTOW_TESTS_LISTCHECK_H

#include "TestContainers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

/// Walks the list from the header and back from the tail, and checks that every link agrees
/// with its neighbour, that both walks meet the ends and the count, that the payloads hold
/// `items` in order and, when `nodes` is given, that these are the very nodes. A broken list
/// cannot make the walk loop: it stops one node past the count.
inline ::testing::AssertionResult ListHolds(TestList& list, const std::vector<Bytes>& items,
                                            const std::vector<CListItem*>* nodes = nullptr) {
    const auto count = static_cast<std::size_t>(list.GetCount());
    std::vector<CListItem*> forward;
    CListItem* previous = nullptr;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        if (node->GetPrev() != previous) {
            return ::testing::AssertionFailure() << "prev link broken at node " << forward.size();
        }
        if (forward.size() == count) {
            return ::testing::AssertionFailure() << "forward walk longer than the count " << count;
        }
        forward.push_back(node);
        previous = node;
    }
    if (previous != list.GetTail()) {
        return ::testing::AssertionFailure() << "forward walk does not end at the tail";
    }
    std::vector<CListItem*> backward;
    for (CListItem* node = list.GetTail(); node != nullptr && backward.size() <= count;
         node = node->GetPrev()) {
        backward.push_back(node);
    }
    if (!std::equal(forward.rbegin(), forward.rend(), backward.begin(), backward.end())) {
        return ::testing::AssertionFailure() << "backward walk differs";
    }
    if (forward.size() != count) {
        return ::testing::AssertionFailure() << "count " << count << ", walked " << forward.size();
    }
    if (count != items.size()) {
        return ::testing::AssertionFailure()
               << "count " << count << ", expected " << items.size() << " nodes";
    }
    if (nodes != nullptr && forward != *nodes) {
        return ::testing::AssertionFailure() << "not the nodes expected";
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (list.ItemOf(forward[i]) != items[i]) {
            return ::testing::AssertionFailure() << "wrong item at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

/// The nodes from the header to the tail.
inline std::vector<CListItem*> NodesOf(TestList& list) {
    std::vector<CListItem*> nodes;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        nodes.push_back(node);
    }
    return nodes;
}

} // namespace testsupport

#endif
