// SPDX-License-Identifier: MIT
// The one limit of the library, as the tests and the fuzz targets spell it.
#ifndef MINTOW_TESTS_LIMITS_H
#define MINTOW_TESTS_LIMITS_H

#include <cstdint>
#include <limits>

namespace testsupport {

/// The largest signed 32-bit value: the most items, slots or nodes a container may hold and the
/// most bytes any block may have. A request beyond it fails like exhausted memory.
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

} // namespace testsupport

#endif
