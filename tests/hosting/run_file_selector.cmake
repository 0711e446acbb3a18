# A hosted plug-in's file selector through a copy of Kelvortan.dll in
# kv_testhost.exe: the patch carries our file-selector plug-in, which at the
# host's idle call after the render asks for a "txt" file to load, gets the
# one the test host's dialog answerer chooses, reads it and closes the
# selector, then asks for a file to save, which the answerer cancels.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=file_selector_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/../plugin/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the patch" written ${TOOL} ${dll_title}.dat)
file(WRITE ${OUT}/chosen.txt "what the plug-in reads\n")
kv_wine_step("the host run" out ${HOST} ${dll_name} out.wav 0.1 44100 512 --answer-messages
  --file-dialog=chosen.txt --file-dialog=)
message(STATUS "${out}")

foreach(line "test plug-in: the file reads: what the plug-in reads" "test plug-in: closed, return path cleared"
    "test plug-in: save answered 0, 0 path(s)" "file dialogs answered: 2" "message boxes: 0")
  string(FIND "${out}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected the line \"${line}\"")
  endif()
endforeach()
# The full path of the chosen file (Wine's drive Z: is the root), in the
# host's buffer of its size.
if(NOT out MATCHES "test plug-in: load answered 1, 1 path\\(s\\) of ([0-9]+) bytes: ([^\n]*)\n")
  message(FATAL_ERROR "the load was not answered with one path")
endif()
set(size ${CMAKE_MATCH_1})
set(path ${CMAKE_MATCH_2})
string(REPLACE "/" "\\" expected "Z:${OUT}/chosen.txt")
string(TOUPPER "${path}" got_upper)
string(TOUPPER "${expected}" expected_upper)
string(LENGTH "${path}" length)
math(EXPR length "${length} + 1")
if(NOT got_upper STREQUAL expected_upper OR NOT size EQUAL length)
  message(FATAL_ERROR "the load answered ${path} in ${size} bytes, not ${expected} in ${length}")
endif()
message(STATUS "the plug-in got ${path} and read it; the cancelled save answered 0")
