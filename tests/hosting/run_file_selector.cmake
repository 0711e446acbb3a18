# A hosted plug-in's file selector through a copy of Kelvortan.dll in
# kv_testhost.exe, by -DCASE:
#   idle: the patch carries our file-selector plug-in, which at the host's
#     idle call after the render asks for a "txt" file to load, gets the one
#     the test host's dialog answerer chooses, reads it and closes the
#     selector, then asks for a file to save, which the answerer cancels.
#   load: the patch carries our plug-in that asks for a file as the patch
#     loads (its bank chunk is set on the host's thread), as the engine
#     resumes it, at its first block and at its first idle call: the
#     requests at the load and the idle get the file the answerer chooses;
#     those from the resume and the block (audio calls, here on the host's
#     one thread) get 0 and open no dialog (two more answers, Cancel, are
#     there for dialogs that should not come).
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=file_selector_patch_tool.exe -DCASE=idle|load -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/../plugin/host_run_steps.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/file_selector_checks.cmake)
kv_plugin_copy()
file(WRITE ${OUT}/chosen.txt "what the plug-in reads\n")
# The full path of the chosen file (Wine's drive Z: is the root).
string(REPLACE "/" "\\" chosen "Z:${OUT}/chosen.txt")

if(CASE STREQUAL load)
  kv_wine_step("writing the patch" written ${TOOL} ${dll_title}.dat load)
  kv_wine_step("the host run" out ${HOST} ${dll_name} out.wav 0.1 44100 512 --answer-messages
    --file-dialog=chosen.txt --file-dialog=chosen.txt --file-dialog= --file-dialog=)
  message(STATUS "${out}")
  if(NOT out MATCHES "file dialogs answered: ([0-9]+)\n")
    message(FATAL_ERROR "the host did not count the file dialogs")
  endif()
  kv_check_load_selector("${out}" ${CMAKE_MATCH_1} "${chosen}")
  if(NOT out MATCHES "message boxes: 0\n")
    message(FATAL_ERROR "the plug-in showed a message")
  endif()
  message(STATUS "the requests at the load and the idle got ${chosen}; the resume's and the block's got 0")
  return()
endif()

kv_wine_step("writing the patch" written ${TOOL} ${dll_title}.dat)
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
# The full path of the chosen file, in the host's buffer of its size.
if(NOT out MATCHES "test plug-in: load answered 1, 1 path\\(s\\) of ([0-9]+) bytes: ([^\n]*)\n")
  message(FATAL_ERROR "the load was not answered with one path")
endif()
set(size ${CMAKE_MATCH_1})
set(path ${CMAKE_MATCH_2})
string(TOUPPER "${path}" got_upper)
string(TOUPPER "${chosen}" expected_upper)
string(LENGTH "${path}" length)
math(EXPR length "${length} + 1")
if(NOT got_upper STREQUAL expected_upper OR NOT size EQUAL length)
  message(FATAL_ERROR "the load answered ${path} in ${size} bytes, not ${chosen} in ${length}")
endif()
message(STATUS "the plug-in got ${path} and read it; the cancelled save answered 0")
