# SPDX-License-Identifier: MIT
# Installs GDB's auto-load file for the library at install time, for the prefix being installed
# to: GDB looks for <scripts-directory>/<the library's absolute path>-gdb.py, with
# <prefix>/<datadir>/gdb/auto-load among its script directories for a GDB of that prefix. The
# install step sets mintow_gdb_libdir, mintow_gdb_datadir (as configured, relative to the prefix
# or absolute), mintow_gdb_library (the library's file name), mintow_gdb_template and
# mintow_gdb_file (where the configured file is written before it is installed).

function(mintow_gdb_full out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

mintow_gdb_full(libdir "${mintow_gdb_libdir}")
mintow_gdb_full(datadir "${mintow_gdb_datadir}")
set(autoload "${datadir}/gdb/auto-load/${libdir}")
string(REGEX REPLACE "//+" "/" autoload "${autoload}")
file(RELATIVE_PATH MINTOW_GDB_VIEWS_RELATIVE "${autoload}" "${datadir}/mintow")
configure_file("${mintow_gdb_template}" "${mintow_gdb_file}" @ONLY)
file(INSTALL DESTINATION "${autoload}" TYPE FILE FILES "${mintow_gdb_file}"
    RENAME "${mintow_gdb_library}-gdb.py")
