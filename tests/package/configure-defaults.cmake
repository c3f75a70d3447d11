# SPDX-License-Identifier: MIT
# Configures the library alone without a build type and with BUILD_SHARED_LIBS=OFF, then checks
# the build type chosen and the message given.
#   cmake -DSOURCE_DIR=<src> -DWORK_DIR=<dir> -DGENERATOR=<generator> -P configure-defaults.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
        -DMINTOW_BUILD_TESTS=OFF -DMINTOW_BUILD_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configure failed:\n${output}")
endif()
if(NOT output MATCHES "shared library only: BUILD_SHARED_LIBS=OFF does not apply")
    message(FATAL_ERROR "no word on BUILD_SHARED_LIBS=OFF:\n${output}")
endif()
file(STRINGS ${WORK_DIR}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type MATCHES ":STRING=Release$")
    message(FATAL_ERROR "build type without a choice: ${build_type}")
endif()
message(STATUS "Release by default; BUILD_SHARED_LIBS=OFF answered")
