# A hosted plug-in's file selector through Kelvortan.dll in the independent
# JUCE host, with our dialog answerer (kv_file_dialog_answerer) beside it on
# the session's display: the patch carries our plug-in that asks for a
# "txt" file as the patch loads (each instance the host makes reads it on
# the host's GUI thread), as the engine resumes it and at its first block
# (both on that thread too, in the host's prepare and render), and at its
# first idle call (the editor's idle). The load's and the idle's requests
# get the file the answerer chooses and read it; the resume's and the
# block's get 0 and open no dialog (the answerer would answer one, and the
# plug-in would print it).
# -DRUN_HOST=run-host.sh -DHOST_BUILD=folder -DPLUGIN=dll -DTOOL=file_selector_patch_tool.exe
# -DANSWERER=kv_file_dialog_answerer.exe -DWINE=loader -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/../plugin/host_run_steps.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/file_selector_checks.cmake)
kv_plugin_copy()
kv_wine_step("writing the patch" written ${TOOL} ${dll_title}.dat load)
file(WRITE ${OUT}/chosen.txt "what the plug-in reads\n")
string(REPLACE "/" "\\" chosen "Z:${OUT}/chosen.txt")

# The answerer runs until the host has ended (the stop file), its lines in
# answers.txt; the host's exit code is the run's.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env BUILD=${HOST_BUILD} bash -c [=[
    wine=$1 answerer=$2
    shift 2
    "$wine" "$answerer" juce-vst2-host.exe chosen.txt answered.stop > answers.txt 2>&1 &
    pid=$!
    bash "$@"
    rc=$?
    : > answered.stop
    wait $pid
    exit $rc
  ]=] answering ${WINE} ${ANSWERER} ${RUN_HOST} ${dll_name} --seconds 0.2 --no-state --editor 300 --strict
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${OUT}/answers.txt answers)
message(STATUS "${out}${answers}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
  message(FATAL_ERROR "JUCE host: exit ${rc}\n${out}${err}")
endif()
if(NOT answers MATCHES "file dialogs answered: ([0-9]+)\n")
  message(FATAL_ERROR "the answerer did not end with its count:\n${answers}")
endif()
kv_check_load_selector("${out}" ${CMAKE_MATCH_1} "${chosen}")
message(STATUS "${requests} requests: those at the loads and the idle got ${chosen}; the resume's and the block's got 0")
