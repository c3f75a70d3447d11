# SPDX-License-Identifier: MIT
# cmake -D BUILD_DIR=<dir> -D TARGET=<target> -D CONFIG=<config> -D EXPECTED=<regex> -P first-error.cmake
# Builds <target> in <dir>, a build that must fail, and passes when the one line of the output that
# reports an error matches <regex>: the refusal meant came before anything else failed, and
# nothing failed after it.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} --config ${CONFIG}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} built, but it must fail:\n${output}")
endif()
# g++'s and clang's "file:line:column: error: ..." (or "fatal error"); the build tool's own
# "Error 1" comes after them.
string(REGEX MATCHALL "[^\n]*: (fatal )?error: [^\n]*" errors "${output}")
list(LENGTH errors count)
set(first "")
if(count GREATER 0)
    list(GET errors 0 first)
endif()
if(NOT first MATCHES "${EXPECTED}" OR NOT count EQUAL 1)
    message(FATAL_ERROR "the one error expected (${EXPECTED}) is not all there is: ${count} errors, "
        "the first:\n${first}\n\nthe whole output:\n${output}")
endif()
message(STATUS "the one error: ${first}")
