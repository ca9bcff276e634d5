# The Debian package: `cpack -G DEB` in a build folder (scripts/package does it all, with Debian's
# build flags). Depends is worked out from the libraries the program links (dpkg-shlibdeps, from
# dpkg-dev). With SOURCE_DATE_EPOCH set, cpack gives every file that time and a fixed order, so
# the same build gives the same bytes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "appointment reminder for the terminal")
# Each line of the description stays under 80 columns, with the one space the control file puts
# before it.
set(CPACK_PACKAGE_DESCRIPTION
    "vemra reads the appointments in app.txt and shows, on one 80x25 colour\n\
text screen, those that fall today, tomorrow, on other days of this month and\n\
in later months of the year, then waits in a menu with a running clock.")
# The maintainers as the repository's commits name them; docs/copyright and docs/changelog name
# the same.
set(CPACK_PACKAGE_CONTACT
    "Seed 1b421a8f maintainers <maintainers@users.noreply.c-seed-1b421a8f.example>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installing and packaging take what has been built and never start a build themselves (a package
# test must not rebuild the folder it runs in); build first, as scripts/package does.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
