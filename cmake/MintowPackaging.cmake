# SPDX-License-Identifier: MIT
# Binary packages and the source tarball (cpack, or the `package` preset). The two install
# components map onto two packages, named as a distribution names a shared library's:
#   Runtime      -> libmintow1      the library with its SONAME link, and the licence
#   Development  -> libmintow-dev   the headers, the unversioned link, the CMake and pkg-config
#                                   files, the changelog, the README and the HTML reference when
#                                   it is built; it depends on the runtime of exactly its version
# (libmintow-devel as an RPM, the name RPM distributions give development packages). DEB always;
# RPM where rpmbuild is installed; the source as a .tar.gz of the tree without build output.
# Included at the top level only: a parent project's own packaging is none of Mintow's business.

set(mintow_runtime_package libmintow${PROJECT_VERSION_MAJOR})

# The variables reach cpack as written here, without another round of escaping.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME mintow)
set(CPACK_PACKAGE_VENDOR "The Mintow authors")
set(CPACK_PACKAGE_CONTACT "The Mintow authors <mintow@example.org>")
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
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Mintow shared library")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "This package holds the shared library.")
set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "Mintow development files")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "This package holds the headers, the unversioned link, the CMake package, the\npkg-config file and the documents.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
string(CONCAT mintow_description_tail
    "Mintow gives the modules of an application two containers for fixed-size\n"
    "items held as raw bytes, a contiguous growable array and a doubly linked\n"
    "list, with a published class layout and export list, documented\n"
    "out-of-memory states and zeroed free slots, and header-only typed wrappers.")

# Debian: one .deb per component, each named as above, with its dependencies on the C++
# runtime read from the binaries and a shlibs file that pins clients to this SONAME.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${mintow_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# The loader's cache is renewed by the ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "${mintow_description_tail}\n.\n${CPACK_COMPONENT_RUNTIME_DESCRIPTION}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libmintow-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${mintow_runtime_package} (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "${mintow_description_tail}\n.\n${CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION}")

# The licence and changelog each .deb carries in its own doc directory.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/MintowDebianDocs.cmake)
set(CPACK_MINTOW_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_MINTOW_COPYRIGHT "2026 The Mintow authors")

# RPM: the same split.
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_RUNTIME_PACKAGE_NAME ${mintow_runtime_package})
set(CPACK_RPM_RUNTIME_PACKAGE_SUMMARY "${PROJECT_DESCRIPTION}: the shared library")
set(CPACK_RPM_DEVELOPMENT_PACKAGE_SUMMARY "${PROJECT_DESCRIPTION}: the development files")
set(CPACK_RPM_DEVELOPMENT_PACKAGE_NAME libmintow-devel)
foreach(component RUNTIME DEVELOPMENT)
    set(CPACK_RPM_${component}_PACKAGE_DESCRIPTION
        "${mintow_description_tail}\n${CPACK_COMPONENT_${component}_DESCRIPTION}")
endforeach()
set(CPACK_RPM_DEVELOPMENT_PACKAGE_REQUIRES
    "${mintow_runtime_package} = ${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}")

# The source tarball: the tree as committed, without build trees, the repository or local files.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME mintow-${PROJECT_VERSION})
# Each pattern is a regular expression on absolute paths, anchored at the source tree.
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" mintow_source_regex "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES)
foreach(path IN ITEMS "\\.git" "build" "out" "\\.cache" "CMakeUserPresets\\.json"
        "compile_commands\\.json")
    list(APPEND CPACK_SOURCE_IGNORE_FILES "^${mintow_source_regex}/${path}(/|$)")
endforeach()

include(CPack)
