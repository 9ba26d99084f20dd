# Checks that a library sees its own headers and not those of a layer above
# it: a file that includes SEEN compiles with the library's include
# directories, and one that includes HIDDEN stops on that very header.
#
#   cmake -DCOMPILER=... -DINCLUDES=dir|dir|... -DSEEN=header -DHIDDEN=header
#         -DWORK=dir -P check_layer.cmake
string(REPLACE "|" ";" include_dirs "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS include_dirs)
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(compile header result output)
  string(MAKE_C_IDENTIFIER ${header} name)
  set(probe ${WORK}/${name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${probe}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

compile(${SEEN} status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SEEN} does not compile with the library's include directories:\n${out}")
endif()
compile(${HIDDEN} status out)
if(status EQUAL 0)
  message(FATAL_ERROR "${HIDDEN} is visible to the library: an include runs back up")
endif()
string(FIND "${out}" "${HIDDEN}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${HIDDEN} failed for another reason than not being found:\n${out}")
endif()
message(STATUS "${SEEN} seen, ${HIDDEN} hidden")
