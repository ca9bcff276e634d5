# The Debian package: `cpack -G DEB` in a build folder (scripts/package does it all). Depends is
# worked out from the libraries the program links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "appointment reminder for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "vemra reads the appointments in app.txt and shows, on one 80x25 colour text screen,\n\
those that fall today, tomorrow, later this month and in later months of the year,\n\
then waits in a menu with a running clock.")
set(CPACK_PACKAGE_CONTACT "vemra maintainers <vemra@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installing and packaging take what has been built and never start a build themselves (a package
# test must not rebuild the folder it runs in); build first, as scripts/package does.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
