// SPDX-License-Identifier: MIT
// A single-pass range of made items, for the members that must gather what they cannot measure.
#ifndef MINTOW_TESTS_SINGLEPASS_H
#define MINTOW_TESTS_SINGLEPASS_H

#include <cstddef>
#include <iterator>

namespace testsupport {

/// An input iterator over Make(at), Make(at + 1), ...; SinglePass(from) to SinglePass(to) is the
/// range of the items from to to - 1, each made when it is read.
template <class Item, Item (*Make)(int)>
class SinglePass {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = const Item*;
    using reference = Item;

    explicit SinglePass(int at) : at_(at) {}
    Item operator*() const { return Make(at_); }
    SinglePass& operator++() {
        ++at_;
        return *this;
    }
    SinglePass operator++(int) {
        SinglePass before = *this;
        ++at_;
        return before;
    }
    friend bool operator==(const SinglePass& x, const SinglePass& y) { return x.at_ == y.at_; }
    friend bool operator!=(const SinglePass& x, const SinglePass& y) { return x.at_ != y.at_; }

private:
    int at_;
};

} // namespace testsupport

#endif
