# One place for the warning flags every target of the project is built with.
option(TAVRIN_WERROR "Treat compiler warnings as errors" OFF)
add_library(tavrin_warnings INTERFACE)
target_compile_options(tavrin_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>)
if(TAVRIN_WERROR)
  target_compile_options(tavrin_warnings INTERFACE -Werror)
endif()
