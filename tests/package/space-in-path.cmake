# SPDX-License-Identifier: MIT
# Copies the project to a path with blanks in it, builds the library there and runs its package
# tests: installing, and building clients with CMake and with pkg-config from that path.
#   cmake -DSOURCE_DIR=<src> -DWORK_DIR=<dir> -DGENERATOR=<generator> -DCXX=<compiler>
#         -DCONFIG=<build type> -P space-in-path.cmake
set(root "${WORK_DIR}/with space/Mintow src")
set(build "${WORK_DIR}/with space/build dir")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${root}")
foreach(entry IN ITEMS CMakeLists.txt cmake include src examples tests abi debugger)
    file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${root}")
endforeach()

function(run what)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed:\n${output}")
    endif()
endfunction()

# The nested tree leaves this test out, or it would copy itself without end.
run(configure ${CMAKE_COMMAND} -S "${root}" -B "${build}" -G "${GENERATOR}"
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG} -DMINTOW_BUILD_TESTS=ON -DMINTOW_NESTED_PACKAGE_TEST=ON)
run(build ${CMAKE_COMMAND} --build "${build}" --target Mintow)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -R "^package\\." -C ${CONFIG} --output-on-failure
    WORKING_DIRECTORY "${build}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the package tests failed from \"${root}\"")
endif()
