# SPDX-License-Identifier: MIT
# Runs the parent's program, installs the parent project and checks that nothing of Mintow came
# with it.
#   cmake -DBUILD_DIR=<parent build> -DSTAGE=<empty dir> -P check.cmake
execute_process(COMMAND ${BUILD_DIR}/parent_example RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "parent_example failed: ${result}")
endif()
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing the parent failed: ${result}")
endif()
file(GLOB_RECURSE installed RELATIVE ${STAGE} ${STAGE}/*)
list(FILTER installed EXCLUDE REGEX "^bin/parent_example$")
if(installed)
    message(FATAL_ERROR "the parent's install also installed: ${installed}")
endif()
message(STATUS "the parent installs only its own program")
