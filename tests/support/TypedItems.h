// SPDX-License-Identifier: MIT
// Items for the typed containers' tests, and their contents read out in both directions.
#ifndef MINTOW_TESTS_TYPEDITEMS_H
#define MINTOW_TESTS_TYPEDITEMS_H

#include <cstdint>
#include <iterator>
#include <ostream>
#include <vector>

namespace testsupport {

/// Six bytes aligned to two, so slot offsets are no power of two. Its unary & is unusable, as a
/// client's type may make it: the wrappers must take addresses with std::addressof.
struct Sample {
    std::int16_t key;
    std::int16_t twice;
    std::int16_t negated;

    void operator&() const = delete;

    friend bool operator==(const Sample& a, const Sample& b) {
        return a.key == b.key && a.twice == b.twice && a.negated == b.negated;
    }
    friend std::ostream& operator<<(std::ostream& out, const Sample& s) {
        return out << '{' << s.key << ',' << s.twice << ',' << s.negated << '}';
    }
};

/// The sample of `key`: no two keys give the same bytes, and only key 0 gives zero bytes.
inline Sample S(int key) {
    const auto k = static_cast<std::int16_t>(key);
    return Sample{k, static_cast<std::int16_t>(2 * k), static_cast<std::int16_t>(-k)};
}

constexpr Sample kZero{0, 0, 0};

/// Ordered by `key` alone, with < and no <=>, while == compares `tag` too: two items of one key
/// are equivalent without being equal, so a comparison synthesised from < must not read ==.
struct Keyed {
    std::int32_t key;
    std::int32_t tag;

    friend bool operator<(const Keyed& a, const Keyed& b) { return a.key < b.key; }
    friend bool operator==(const Keyed& a, const Keyed& b) {
        return a.key == b.key && a.tag == b.tag;
    }
};

using Samples = std::vector<Sample>;
using Ints = std::vector<std::int32_t>;

/// The items from begin() to end().
template <class Container>
std::vector<typename Container::value_type> Forwards(const Container& c) {
    std::vector<typename Container::value_type> items;
    for (const auto& item : c) {
        items.push_back(item);
    }
    return items;
}

/// The items from end() back to begin(), through the container's const_iterator.
template <class Container>
std::vector<typename Container::value_type> Backwards(const Container& c) {
    using Reverse = std::reverse_iterator<typename Container::const_iterator>;
    return std::vector<typename Container::value_type>(Reverse(c.end()), Reverse(c.begin()));
}

} // namespace testsupport

#endif
