# SPDX-License-Identifier: MIT
# Read by cpack for each generator it runs (CPACK_PROJECT_CONFIG_FILE), before the generator lays
# out its directories.
#
# rpmbuild cannot build in a directory whose path holds a blank, and CPack's RPM generator refuses
# one. Where the package directory has a blank in it, the RPM generator works through a symbolic
# link to that directory from the temporary directory instead: the link's path has no blank, and
# the packages still land beside the others. The link stays (cpack copies the packages through
# it last), one for each such package directory, and the next run renews it.
if(NOT CPACK_GENERATOR STREQUAL "RPM" OR NOT CPACK_PACKAGE_DIRECTORY MATCHES " ")
    return()
endif()
set(mintow_temp "$ENV{TMPDIR}")
if(NOT mintow_temp)
    set(mintow_temp /tmp)
endif()
if(mintow_temp MATCHES " ")
    message(FATAL_ERROR "rpmbuild cannot build in \"${CPACK_PACKAGE_DIRECTORY}\", and the "
        "temporary directory \"${mintow_temp}\" has a blank in its path too: set TMPDIR")
endif()
# One link per package directory, so that trees packaged at the same time have one each.
string(SHA1 mintow_key "${CPACK_PACKAGE_DIRECTORY}")
string(SUBSTRING "${mintow_key}" 0 12 mintow_key)
set(mintow_link "${mintow_temp}/mintow-rpm-${mintow_key}")
file(MAKE_DIRECTORY "${CPACK_PACKAGE_DIRECTORY}")
file(REMOVE "${mintow_link}")
file(CREATE_LINK "${CPACK_PACKAGE_DIRECTORY}" "${mintow_link}" SYMBOLIC)
set(CPACK_PACKAGE_DIRECTORY "${mintow_link}")
