# SPDX-License-Identifier: MIT
# Cross build for another Linux architecture with Debian's cross compilers
# (g++-<triple>); the programs it builds run under qemu-user (Debian: qemu-user), which loads
# the target's libraries from the cross compiler's root /usr/<triple>. Used by the i386, arm64
# and s390x presets, which set MINTOW_CROSS_TRIPLE:
#   cmake --workflow --preset s390x
# or by hand: cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake
#   -DMINTOW_CROSS_TRIPLE=s390x-linux-gnu -DMINTOW_GTEST_SOURCE_DIR=/usr/src/googletest
if(NOT MINTOW_CROSS_TRIPLE)
    message(FATAL_ERROR "linux-cross.cmake: set MINTOW_CROSS_TRIPLE, such as s390x-linux-gnu")
endif()
# CMake reads the toolchain file again for each project it tries a compiler in: the triple must
# reach those projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINTOW_CROSS_TRIPLE)

# The triple's architecture, and the qemu-user program that runs it.
string(REGEX MATCH "^[^-]+" mintow_cross_cpu "${MINTOW_CROSS_TRIPLE}")
if(mintow_cross_cpu MATCHES "^i[3-6]86$")
    set(mintow_cross_qemu qemu-i386)
else()
    set(mintow_cross_qemu qemu-${mintow_cross_cpu})
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${mintow_cross_cpu})

# C is for projects built alongside: GoogleTest enables it.
find_program(CMAKE_CXX_COMPILER NAMES ${MINTOW_CROSS_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${MINTOW_CROSS_TRIPLE}-gcc REQUIRED)

set(MINTOW_CROSS_SYSROOT /usr/${MINTOW_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${MINTOW_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without qemu-user there is no emulator and the tests cannot run. The tests that check what a
# program prints know its reports (MINTOW_QEMU).
find_program(MINTOW_QEMU NAMES ${mintow_cross_qemu} NO_CACHE)
if(MINTOW_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/qemu-run.sh ${MINTOW_QEMU}
        ${MINTOW_CROSS_SYSROOT})
endif()
