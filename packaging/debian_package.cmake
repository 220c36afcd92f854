# `cpack -G DEB` in the build folder: orva_VERSION_ARCH.deb with everything
# the install rules install, under /usr, the manual pages and the changelog
# compressed. Its library dependencies are found by dpkg-shlibdeps; the fonts
# that stand in for the games' system fonts are required, a General MIDI
# SoundFont (for music) and xdg-utils (to open printouts) are recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "orva")
set(CPACK_PACKAGE_CONTACT "orva maintainers <maintainers@orva.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runtime for games made of a program image and its resources")
# The long description in lines that fit the 80 columns Debian's tools show.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "orva runs games written for a small register machine: a compiled program\n"
       "image, main.zb, and a folder of resources. It comes with the demo game\n"
       "Firefly Meadow and the tools zbasm, zbdis and zbfont for making games.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | sf2-soundfont-gm, fonts-dejavu-core, xdg-utils, libdecor-0-plugin-1-cairo")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
find_program(ORVA_GZIP gzip REQUIRED)
set(CPACK_ORVA_GZIP "${ORVA_GZIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/compress_documentation.cmake")
include(CPack)
