# Installation rules and the Debian package.
#
#   cmake --install <build> --prefix /usr/local   installs bin/tavrin and its man page
#   cpack -G DEB   (in the build directory)         builds tavrin_<version>_<arch>.deb

include(GNUInstallDirs)

install(TARGETS tavrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/man/tavrin.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TAVRIN developers")
set(CPACK_PACKAGE_CONTACT "TAVRIN developers <tavrin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hub activity report from relay logs")
set(CPACK_PACKAGE_DESCRIPTION
    "TAVRIN reads the relay logs of a hub in a store-and-forward message network
and prints a HUB Activity report: for the hub and for every node, the times on,
the connect time, the bytes received, sent and in all, each node's share in per
cent and, when configured, its share of a dollar amount.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tavrin)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME tavrin)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The package's Depends line comes from the libraries the binary links against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_program(TAVRIN_DPKG dpkg)
if(TAVRIN_DPKG)
  execute_process(COMMAND ${TAVRIN_DPKG} --print-architecture
                  OUTPUT_VARIABLE TAVRIN_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TAVRIN_DEB_ARCH})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

include(CPack)
