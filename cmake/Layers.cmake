# One static library per source folder, each seeing only the headers of the
# libraries it links, so that an include that runs back up a layer fails to
# build (the header is not found).
#
# Every library has an include directory of its own in the build tree,
# layers/<library>/, that holds one link named like its folder to the folder
# under src/. Sources include "folder/name.h" as always; a library's include
# directory reaches the libraries that link it, and no others.
#
#   tavrin_layer(NAME FOLDER folder SOURCES ... [LINKS ...])
function(tavrin_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SOURCES;LINKS")
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  set(folder ${PROJECT_SOURCE_DIR}/src/${arg_FOLDER})
  set(shown ${root}/${arg_FOLDER})
  # Made afresh at every configuration, so that a library whose folder
  # moves never keeps an old link. A build folder of an older tree may hold
  # a folder of links to single headers in its place: it is removed whole,
  # links only, never what they point to.
  if(IS_SYMLINK ${shown})
    file(REMOVE ${shown})
  elseif(IS_DIRECTORY ${shown})
    file(REMOVE_RECURSE ${shown})
  endif()
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${shown} SYMBOLIC)
  list(TRANSFORM arg_SOURCES PREPEND ${folder}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE tavrin_warnings)
endfunction()
