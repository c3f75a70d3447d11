# SPDX-License-Identifier: MIT
# Writes mintow.pc at install time, for the prefix being installed to. The install step sets
# mintow_pc_libdir and mintow_pc_includedir (CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR as
# configured), mintow_pc_template, mintow_pc_file, PROJECT_DESCRIPTION and PROJECT_VERSION.

# pkg-config splits its fields at blanks unless they are escaped with a backslash.
function(mintow_pc_escape out path)
    string(REPLACE " " "\\ " path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

# A directory relative to the prefix follows ${prefix} (and so --define-prefix); an absolute one
# stands as given.
function(mintow_pc_dir out dir)
    mintow_pc_escape(escaped "${dir}")
    if(NOT IS_ABSOLUTE "${dir}")
        set(escaped "\${prefix}/${escaped}")
    endif()
    set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

mintow_pc_escape(MINTOW_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
mintow_pc_dir(MINTOW_PC_LIBDIR "${mintow_pc_libdir}")
mintow_pc_dir(MINTOW_PC_INCLUDEDIR "${mintow_pc_includedir}")
configure_file("${mintow_pc_template}" "${mintow_pc_file}" @ONLY)
