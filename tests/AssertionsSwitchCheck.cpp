// SPDX-License-Identifier: MIT
// Built once for each way of asking the standard library for its checks, or Mintow for its own
// (tests/CMakeLists.txt): the checked mode follows them as Assertions.h says.
#include <Mintow/Assertions.h>

static_assert(MINTOW_ASSERTIONS == EXPECTED_ASSERTIONS,
              "MINTOW_ASSERTIONS follows the switches defined for this build");
#if defined(EXPECTED_LIBCXX) && !defined(_LIBCPP_VERSION)
#error "built against libc++"
#endif
