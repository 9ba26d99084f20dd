# Read by cpack (CPACK_PROJECT_CONFIG_FILE) when it makes the .deb of a cross
# build, where dpkg-shlibdeps cannot see the target's libraries. That build
# links the C++ runtime in, so the program needs only the C library: the
# Depends line asks for the newest GLIBC_ symbol version the program uses.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_TAVRIN_CROSS_BINARY_FILE)
  return()
endif()
file(READ ${CPACK_TAVRIN_CROSS_BINARY_FILE} binary)
execute_process(COMMAND ${CPACK_TAVRIN_OBJDUMP} -p -T ${binary}
                OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CPACK_TAVRIN_OBJDUMP} could not read ${binary}")
endif()

string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "NEEDED +" "" library "${entry}")
  if(NOT library MATCHES "^(libc|libm|ld-linux[^.]*)\\.so\\.[0-9]+$")
    message(FATAL_ERROR "${binary} needs ${library}, which the package "
                        "does not depend on: link it in or add it to the Depends line")
  endif()
endforeach()

set(glibc "")
string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+(\\.[0-9]+)?" versions "${dump}")
foreach(version IN LISTS versions)
  string(REPLACE "GLIBC_" "" version ${version})
  if(glibc STREQUAL "" OR version VERSION_GREATER glibc)
    set(glibc ${version})
  endif()
endforeach()
if(glibc STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${glibc})")
endif()
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
