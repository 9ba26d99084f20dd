# Installation rules and the packages.
#
#   cmake --install <build> --prefix /usr/local   installs bin/tavrin and its man page
#   cpack -G DEB   (in the build directory)         builds tavrin_<version>_<arch>.deb
#   cpack          (in a Windows build directory)   builds tavrin-<version>-windows-x86_64.zip
# scripts/package makes the amd64 and arm64 .deb and the Windows ZIP at once.

include(GNUInstallDirs)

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
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")

if(WIN32)
  # A ZIP of one folder: tavrin.exe (linked statically, see the toolchain
  # file), the README and the manual, both as plain text with CR LF line ends.
  find_program(TAVRIN_GROFF groff)
  if(NOT TAVRIN_GROFF)
    message(FATAL_ERROR "groff is needed for the manual in plain text (Debian: groff-base)")
  endif()
  set(text_dir ${CMAKE_CURRENT_BINARY_DIR}/package-text)
  add_custom_command(
    OUTPUT ${text_dir}/tavrin.txt
    COMMAND ${CMAKE_COMMAND} -DGROFF=${TAVRIN_GROFF} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/man/tavrin.1
            -DOUTPUT=${text_dir}/tavrin.txt -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PlainText.cmake
    DEPENDS man/tavrin.1 cmake/PlainText.cmake
    COMMENT "Typesetting the manual as plain text" VERBATIM)
  add_custom_command(
    OUTPUT ${text_dir}/README.txt
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/README.md
            -DOUTPUT=${text_dir}/README.txt -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PlainText.cmake
    DEPENDS README.md cmake/PlainText.cmake
    VERBATIM)
  add_custom_target(package_text ALL DEPENDS ${text_dir}/tavrin.txt ${text_dir}/README.txt)

  install(TARGETS tavrin RUNTIME DESTINATION .)
  install(FILES ${text_dir}/README.txt ${text_dir}/tavrin.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tavrin-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(TARGETS tavrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/man/tavrin.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME tavrin)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  if(CMAKE_CROSSCOMPILING)
    # Debian's name for the target; dpkg-shlibdeps cannot see a cross
    # target's libraries, so the Depends line is worked out from the program
    # when cpack runs (cmake/DebDepends.cmake).
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
    else()
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
    endif()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/package-binary.txt CONTENT "$<TARGET_FILE:tavrin>")
    set(CPACK_TAVRIN_CROSS_BINARY_FILE ${CMAKE_CURRENT_BINARY_DIR}/package-binary.txt)
    set(CPACK_TAVRIN_OBJDUMP ${CMAKE_OBJDUMP})
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebDepends.cmake)
  else()
    # The package's Depends line comes from the libraries the binary links against.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    find_program(TAVRIN_DPKG dpkg)
    if(TAVRIN_DPKG)
      execute_process(COMMAND ${TAVRIN_DPKG} --print-architecture
                      OUTPUT_VARIABLE TAVRIN_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TAVRIN_DEB_ARCH})
    endif()
  endif()
endif()

include(CPack)
