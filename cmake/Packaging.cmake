# Installation rules and the packages.
#
#   cmake --install <build> --prefix /usr/local   installs bin/tavrin, its man page,
#                                                 its bash completion and share/doc/tavrin
#   cpack -G DEB   (in the build directory)         builds tavrin_<version>_<arch>.deb
#   cpack          (in a Windows build directory)   builds tavrin-<version>-windows-x86_64.zip
# scripts/package makes the amd64 and arm64 .deb and the Windows ZIP at once.
#
# The Debian package holds exactly what `cmake --install` installs under
# /usr: the program, the man page (compressed), the bash completion in
# share/bash-completion/completions (where bash-completion looks for the
# completion of a command by its name), and in share/doc/tavrin the
# copyright file made from LICENSE and the changelog (compressed).

include(GNUInstallDirs)

set(TAVRIN_MAINTAINER "The TAVRIN developers <tavrin@example.org>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The TAVRIN developers")
set(CPACK_PACKAGE_CONTACT "${TAVRIN_MAINTAINER}")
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
  # file), a README for Windows, the manual, the licence and the example log
  # and configuration, all as plain text with CR LF line ends.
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
  # A README for Windows users, with the example log and configuration it
  # runs on; all text with CR LF line ends, for Notepad.
  configure_file(packaging/windows/README.txt.in ${text_dir}/README.lf.txt @ONLY)
  add_custom_command(
    OUTPUT ${text_dir}/README.txt
    COMMAND ${CMAKE_COMMAND} -DINPUT=${text_dir}/README.lf.txt
            -DOUTPUT=${text_dir}/README.txt -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PlainText.cmake
    DEPENDS ${text_dir}/README.lf.txt cmake/PlainText.cmake
    VERBATIM)
  set(tavrin_examples "")
  foreach(example hub.log hub.cfg)
    add_custom_command(
      OUTPUT ${text_dir}/${example}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/examples/${example}
              -DOUTPUT=${text_dir}/${example} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PlainText.cmake
      DEPENDS examples/${example} cmake/PlainText.cmake
      VERBATIM)
    list(APPEND tavrin_examples ${text_dir}/${example})
  endforeach()
  # The licence's text, which --version names (TAVRIN_COPYRIGHT_FILE).
  add_custom_command(
    OUTPUT ${text_dir}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
            -DOUTPUT=${text_dir}/LICENSE.txt -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PlainText.cmake
    DEPENDS LICENSE cmake/PlainText.cmake
    VERBATIM)
  add_custom_target(package_text ALL
                    DEPENDS ${text_dir}/tavrin.txt ${text_dir}/README.txt ${text_dir}/LICENSE.txt
                            ${tavrin_examples})

  install(TARGETS tavrin RUNTIME DESTINATION .)
  install(FILES ${text_dir}/README.txt ${text_dir}/tavrin.txt ${text_dir}/LICENSE.txt
                ${tavrin_examples} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tavrin-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  # Directories made by the install are 0755 under a looser umask (002) too; a
  # stricter one (077) still takes bits away, so packages are built under 022.
  set(tavrin_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${tavrin_dir_permissions})
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${tavrin_dir_permissions})

  set(tavrin_pkg_dir ${CMAKE_CURRENT_BINARY_DIR}/package)

  # The copyright file, in the machine-readable form, made from LICENSE: its
  # "Copyright (c) ..." lines give the Copyright field and the text after them
  # the license paragraph (one blank of indent, "." for an empty line).
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE tavrin_license)
  string(REPLACE "\r" "" tavrin_license "${tavrin_license}")
  string(REGEX MATCHALL "(^|\n)Copyright \\([cC]\\) [^\n]+" tavrin_copyright_lines
         "${tavrin_license}")
  if(NOT tavrin_copyright_lines)
    message(FATAL_ERROR "LICENSE holds no \"Copyright (c) YEAR HOLDER\" line")
  endif()
  set(TAVRIN_COPYRIGHT "")
  foreach(line IN LISTS tavrin_copyright_lines)
    string(REGEX REPLACE "^\n?Copyright \\([cC]\\) " "" holder "${line}")
    if(TAVRIN_COPYRIGHT)
      string(APPEND TAVRIN_COPYRIGHT "\n           ")
    endif()
    string(APPEND TAVRIN_COPYRIGHT "${holder}")
  endforeach()
  list(GET tavrin_copyright_lines -1 tavrin_last_copyright)
  string(FIND "${tavrin_license}" "${tavrin_last_copyright}" tavrin_at)
  string(LENGTH "${tavrin_last_copyright}" tavrin_length)
  math(EXPR tavrin_at "${tavrin_at} + ${tavrin_length}")
  string(SUBSTRING "${tavrin_license}" ${tavrin_at} -1 TAVRIN_LICENSE_TEXT)
  string(STRIP "${TAVRIN_LICENSE_TEXT}" TAVRIN_LICENSE_TEXT)
  string(REGEX REPLACE "[ \t]+\n" "\n" TAVRIN_LICENSE_TEXT "${TAVRIN_LICENSE_TEXT}")
  string(REGEX REPLACE "\n\n+" "\n.\n" TAVRIN_LICENSE_TEXT "${TAVRIN_LICENSE_TEXT}")
  string(REPLACE "\n" "\n " TAVRIN_LICENSE_TEXT " ${TAVRIN_LICENSE_TEXT}")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/copyright.in
                 ${tavrin_pkg_dir}/copyright @ONLY)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog.in
                 ${tavrin_pkg_dir}/changelog @ONLY)

  install(TARGETS tavrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${tavrin_pkg_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/completion/tavrin.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tavrin)

  # The man page and the changelog are installed compressed, as man and the
  # Debian tools expect them: gzip -9n, so that the same sources make the same
  # bytes (no name, no time stamp in the header).
  find_program(TAVRIN_GZIP gzip)
  if(TAVRIN_GZIP)
    add_custom_command(
      OUTPUT ${tavrin_pkg_dir}/tavrin.1.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/man/tavrin.1
              ${tavrin_pkg_dir}/tavrin.1
      COMMAND ${TAVRIN_GZIP} -9nf ${tavrin_pkg_dir}/tavrin.1
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/tavrin.1
      COMMENT "Compressing the man page"
      VERBATIM)
    add_custom_command(
      OUTPUT ${tavrin_pkg_dir}/changelog.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${tavrin_pkg_dir}/changelog
              ${tavrin_pkg_dir}/changelog.tmp
      COMMAND ${TAVRIN_GZIP} -9nf ${tavrin_pkg_dir}/changelog.tmp
      COMMAND ${CMAKE_COMMAND} -E rename ${tavrin_pkg_dir}/changelog.tmp.gz
              ${tavrin_pkg_dir}/changelog.gz
      DEPENDS ${tavrin_pkg_dir}/changelog
      COMMENT "Compressing the changelog"
      VERBATIM)
    add_custom_target(tavrin_docs ALL
                      DEPENDS ${tavrin_pkg_dir}/tavrin.1.gz ${tavrin_pkg_dir}/changelog.gz)
    install(FILES ${tavrin_pkg_dir}/tavrin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${tavrin_pkg_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    message(STATUS "gzip not found: the man page and the changelog are installed uncompressed")
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/man/tavrin.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${tavrin_pkg_dir}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()


  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME tavrin)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRIN_MAINTAINER}")
  # The version has no Debian revision: the packaging lives in the project's
  # own tree, so this is a native package and its changelog is changelog.gz.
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
