# The Debian package: `cmake --build --preset release --target package` makes
# build/release/puffin-volley_<version>_<architecture>.deb from the install rules, under /usr.
# dpkg-shlibdeps (Debian's dpkg-dev) finds the run-time libraries the program links, SDL2 and
# FluidSynth among them. The tune's soundfont is the game's own, built into the program, so the
# package needs no soundfont package.
set(PV_PACKAGE_MAINTAINER "Puffin Volley developers <developers@puffinvolley.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME puffin-volley)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Puffin Volley developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two puffins play beach volleyball")
set(CPACK_PACKAGE_DESCRIPTION
    "Puffin Volley is a small beach-volleyball game for a desktop window: a human
plays the computer, two humans share one keyboard or two joysticks, and when
nobody picks a mode the computer plays itself. A menu bar sets the speed and
the points to win, pauses and restarts, and shows the keys; effects and a
looping tune play along.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Everything but the program under bin/, which goes to games/ instead, in one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PV_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
