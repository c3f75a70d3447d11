# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix); the programs
# it builds run under Wine (Debian: wine64). Used by the windows preset:
#   cmake --workflow --preset windows
# or by hand: cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mintow_mingw x86_64-w64-mingw32)
# The compilers of the posix thread model (the win32 ones of g++ 12 have no std::thread). C is
# for projects built alongside: GoogleTest enables it.
find_program(CMAKE_CXX_COMPILER NAMES ${mintow_mingw}-g++-posix ${mintow_mingw}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${mintow_mingw}-gcc-posix ${mintow_mingw}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mintow_mingw}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${mintow_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the tests; without it there is no emulator and the tests cannot run. Debian's wine64
# package installs its loader outside PATH.
find_program(MINTOW_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CACHE)
find_program(MINTOW_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_CACHE)
if(MINTOW_WINE AND MINTOW_WINESERVER)
    # The compiler's runtime DLLs (libstdc++, libgcc, winpthread), for Wine's search path.
    set(mintow_runtime_dirs "")
    foreach(dll IN ITEMS libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
            OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(dir "${path}" DIRECTORY)
        list(APPEND mintow_runtime_dirs "${dir}")
    endforeach()
    list(REMOVE_DUPLICATES mintow_runtime_dirs)
    list(JOIN mintow_runtime_dirs ":" MINTOW_WINE_DLLDIRS)
    # The runner and its DLL directories stay named apart: the tests check the runner itself.
    set(MINTOW_WINE_RUNNER ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
    # A prefix of the build tree's own, so that no run shares or changes ~/.wine.
    set(CMAKE_CROSSCOMPILING_EMULATOR sh ${MINTOW_WINE_RUNNER} ${MINTOW_WINE} ${MINTOW_WINESERVER}
        ${CMAKE_BINARY_DIR}/wine-prefix ${MINTOW_WINE_DLLDIRS})
endif()
