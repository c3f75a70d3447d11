# SPDX-License-Identifier: MIT
# Binary packages and the source tarball (cpack, or the `package` preset), for a quick .deb or
# .rpm of this build; a distribution builds from debian/ or packaging/rpm/ instead.
# The install components map onto packages, named as a distribution names a shared library's:
#   Runtime        -> libmintow1      the library with its SONAME link, and the licence
#   Development    -> libmintow-dev   the headers, the unversioned link, the CMake and pkg-config
#                                     files, the debugger views and the README; it depends on the
#                                     runtime of exactly its version
#   Documentation  -> libmintow-doc   the HTML reference, when it is built (architecture-free)
# (libmintow-devel as an RPM, the name RPM distributions give development packages). Each package
# keeps its documents in share/doc/<package> (cmake/MintowPackageFiles.cmake). DEB always; RPM
# where rpmbuild is installed; the source as a .tar.gz of the tree without build output.
# Included at the top level only: a parent project's own packaging is none of Mintow's business.
set(mintow_runtime_package libmintow${PROJECT_VERSION_MAJOR})

# The variables reach cpack as written here, without another round of escaping.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME mintow)
set(CPACK_PACKAGE_VENDOR "The Mintow authors")
# The Maintainer and the project's address are placeholders, set with the others by
# packaging/identity.
set(CPACK_PACKAGE_CONTACT "Mintow Maintainer <maintainer@mintow.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://mintow.example/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
find_program(MINTOW_RPMBUILD rpmbuild)
mark_as_advanced(MINTOW_RPMBUILD)
if(MINTOW_RPMBUILD)
    list(APPEND CPACK_GENERATOR RPM)
endif()

set(CPACK_COMPONENTS_ALL Runtime Development)
if(MINTOW_BUILD_DOCS)
    list(APPEND CPACK_COMPONENTS_ALL Documentation)
endif()
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Mintow shared library")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "This package holds the shared library.")
set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "Mintow development files")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "This package holds the headers, the unversioned link, the CMake package, the\npkg-config file, the debugger views and the README.")
set(CPACK_COMPONENT_DOCUMENTATION_DISPLAY_NAME "Mintow API reference")
set(CPACK_COMPONENT_DOCUMENTATION_DESCRIPTION "This package holds the API reference in HTML.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
string(CONCAT mintow_description_tail
    "Mintow gives the modules of an application two containers for fixed-size\n"
    "items held as raw bytes, a contiguous growable array and a doubly linked\n"
    "list, with a published class layout and export list, documented\n"
    "out-of-memory states and zeroed free slots, and header-only typed wrappers.")

# Debian: one .deb per component, each named as above. The runtime's dependencies, shlibs and
# symbols files are made before packaging (cmake/MintowPackageFiles.cmake), and the loader's cache
# is renewed by the ldconfig trigger alone.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SOURCE mintow)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${mintow_runtime_package})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "${mintow_description_tail}\n.\n${CPACK_COMPONENT_RUNTIME_DESCRIPTION}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libmintow-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${mintow_runtime_package} (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "${mintow_description_tail}\n.\n${CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION}")
set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_NAME libmintow-doc)
set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOCUMENTATION_DESCRIPTION
    "${mintow_description_tail}\n.\n${CPACK_COMPONENT_DOCUMENTATION_DESCRIPTION}")

# Each package's documents in its own doc directory, the stripped library, the runtime's control
# files.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/MintowPackageFiles.cmake)
set(CPACK_MINTOW_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(CPACK_MINTOW_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/debian)
set(CPACK_MINTOW_SYMBOLS ${CPACK_MINTOW_DEBIAN_DIR}/${mintow_runtime_package}.symbols)
set(CPACK_MINTOW_TRIGGERS ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_MINTOW_SONAME libMintow.so.${PROJECT_VERSION_MAJOR})
set(CPACK_MINTOW_STRIP ${CMAKE_STRIP})
# rpmbuild's way around a blank in the package directory's path.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/MintowCPackOptions.cmake)
set(CPACK_MINTOW_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_MINTOW_COPYRIGHT "2026 The Mintow authors")

# RPM: the same split, with the licence as %license and only the package's own directories
# claimed: those it shares with the system and other packages are left out of its file lists.
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_RUNTIME_USER_FILELIST
    "%license ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/licenses/${mintow_runtime_package}/LICENSE")
set(CPACK_RPM_RUNTIME_PACKAGE_GROUP "System Environment/Libraries")
set(CPACK_RPM_DEVELOPMENT_PACKAGE_GROUP "Development/Libraries")
set(CPACK_RPM_DOCUMENTATION_PACKAGE_GROUP Documentation)
set(CPACK_RPM_DOCUMENTATION_PACKAGE_NAME libmintow-doc)
set(CPACK_RPM_DOCUMENTATION_PACKAGE_ARCHITECTURE noarch)
set(CPACK_RPM_DOCUMENTATION_PACKAGE_SUMMARY "${PROJECT_DESCRIPTION}: the API reference")
set(CPACK_RPM_DEVELOPMENT_PACKAGE_PROVIDES
    "pkgconfig(mintow) = ${PROJECT_VERSION}, cmake(Mintow) = ${PROJECT_VERSION}")
set(mintow_shared_dirs ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/cmake
    ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR}
    ${CMAKE_INSTALL_FULL_DATADIR}/doc ${CMAKE_INSTALL_FULL_DATADIR}/licenses)
# GDB's auto-load directory and every directory on the way to the library's own path below it.
set(mintow_dir ${CMAKE_INSTALL_FULL_DATADIR}/gdb/auto-load${CMAKE_INSTALL_FULL_LIBDIR})
while(NOT mintow_dir STREQUAL CMAKE_INSTALL_FULL_DATADIR)
    list(APPEND mintow_shared_dirs ${mintow_dir})
    get_filename_component(mintow_dir ${mintow_dir} DIRECTORY)
endwhile()
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${mintow_shared_dirs})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_RUNTIME_PACKAGE_NAME ${mintow_runtime_package})
set(CPACK_RPM_RUNTIME_PACKAGE_SUMMARY "${PROJECT_DESCRIPTION}: the shared library")
set(CPACK_RPM_DEVELOPMENT_PACKAGE_SUMMARY "${PROJECT_DESCRIPTION}: the development files")
set(CPACK_RPM_DEVELOPMENT_PACKAGE_NAME libmintow-devel)
foreach(component RUNTIME DEVELOPMENT DOCUMENTATION)
    set(CPACK_RPM_${component}_PACKAGE_DESCRIPTION
        "${mintow_description_tail}\n${CPACK_COMPONENT_${component}_DESCRIPTION}")
endforeach()
set(CPACK_RPM_DEVELOPMENT_PACKAGE_REQUIRES
    "${mintow_runtime_package} = ${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}")

# The source tarball: the tree as committed, without build trees, the repository or local files,
# and without debian/, which a distribution's source package brings beside the tarball.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME mintow-${PROJECT_VERSION})
# Each pattern is a regular expression on absolute paths, anchored at the source tree.
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" mintow_source_regex "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES)
foreach(path IN ITEMS "\\.git" "build" "debian" "out" "\\.cache" "CMakeUserPresets\\.json"
        "compile_commands\\.json")
    list(APPEND CPACK_SOURCE_IGNORE_FILES "^${mintow_source_regex}/${path}(/|$)")
endforeach()

include(CPack)
