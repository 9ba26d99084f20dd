# One static library per source folder, each seeing only the headers of the
# libraries it links, so that an include that runs back up a layer fails to
# build (the header is not found).
#
# Every library has an include directory of its own in the build tree,
# layers/<library>/, that holds one link named like its folder to the folder
# under src/, or, for a library that is one component of a folder, links to
# just that component's headers. Sources include "folder/name.h" as always;
# a library's include directory reaches the libraries that link it, and no
# others.
#
#   tavrin_layer(NAME FOLDER folder SOURCES ... [HEADERS ...] [LINKS ...])
#
# HEADERS (names inside the folder) limits what the library shows to those
# headers; without it the whole folder is shown.
function(tavrin_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SOURCES;HEADERS;LINKS")
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  set(folder ${PROJECT_SOURCE_DIR}/src/${arg_FOLDER})
  set(shown ${root}/${arg_FOLDER})
  # Made afresh at every configuration, so that a library that changes from
  # some headers to the whole folder or back never writes through an old
  # link into the sources: a link is removed (not what it points to), and
  # so is a folder that holds only links.
  if(IS_SYMLINK ${shown})
    file(REMOVE ${shown})
  elseif(IS_DIRECTORY ${shown})
    file(REMOVE_RECURSE ${shown})
  endif()
  file(MAKE_DIRECTORY ${root})
  if(arg_HEADERS)
    file(MAKE_DIRECTORY ${shown})
    foreach(header IN LISTS arg_HEADERS)
      file(CREATE_LINK ${folder}/${header} ${shown}/${header} SYMBOLIC)
    endforeach()
  else()
    file(CREATE_LINK ${folder} ${shown} SYMBOLIC)
  endif()
  list(TRANSFORM arg_SOURCES PREPEND ${folder}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE tavrin_warnings)
endfunction()
