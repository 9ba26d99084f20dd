# Writes a text file for the Windows package with CR LF line ends:
#   cmake -DINPUT=<file> -DOUTPUT=<file> [-DGROFF=<groff>] -P PlainText.cmake
# With GROFF, INPUT is a man page and is typeset as plain ASCII (no
# overstriking, no hyphenation); otherwise it is copied as it is.
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -rHY=0 -Tascii -P-cbuo ${INPUT}
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "groff failed on ${INPUT} (${status}): ${errors}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
