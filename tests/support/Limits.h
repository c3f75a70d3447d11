// SPDX-License-Identifier: MIT
// The one limit of the library, the headers' own, under the name the tests and the fuzz targets
// use.
#ifndef MINTOW_TESTS_LIMITS_H
#define MINTOW_TESTS_LIMITS_H

#include <Mintow/TypedCommon.h>

#include <cstdint>

namespace testsupport {

/// The largest signed 32-bit value: the most items, slots or nodes a container may hold and the
/// most bytes any block may have. A request beyond it fails like exhausted memory.
constexpr std::int32_t kMax32 = Mintow::detail::kMaxCount;

} // namespace testsupport

#endif
