# The Wine prefix without a display that renders share (a message box
# returns at once there): -DSTART=ON boots it with a server that stays up
# until -DSTART=OFF stops it, so the runs neither race to create the
# prefix nor wait for a server to start.
# -DWINE=loader -DPREFIX=folder -DSTART=ON|OFF
get_filename_component(wine_dir ${WINE} DIRECTORY)
find_program(WINESERVER NAMES wineserver64 wineserver HINTS ${wine_dir} NO_DEFAULT_PATH)
find_program(WINESERVER NAMES wineserver64 wineserver)
if(NOT WINESERVER)
  message(FATAL_ERROR "no wineserver beside ${WINE}")
endif()
# The server and Wine's services live on: their output goes nowhere, so
# that they hold no pipe of this step open.
set(env ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${PREFIX})
set(quiet INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
# A prefix that a cut-off run or a full disk left half made fails every
# start: it must run a program, or it is made once more.
set(log ${PREFIX}.boot.log)
function(boot_prefix result)
  file(MAKE_DIRECTORY ${PREFIX})
  execute_process(COMMAND ${env} ${WINESERVER} -p RESULT_VARIABLE rc ${quiet})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the wineserver of ${PREFIX} did not start (${rc})")
  endif()
  execute_process(COMMAND ${env} ${WINE} wineboot -i RESULT_VARIABLE boot_rc
    INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log})
  # Into a file too: a service this start may launch holds no pipe open.
  execute_process(COMMAND ${env} ${WINE} cmd.exe /c exit 7 RESULT_VARIABLE rc
    INPUT_FILE /dev/null OUTPUT_FILE ${log}.run ERROR_FILE ${log}.run)
  message(STATUS "${PREFIX}: booted (${boot_rc}), a program in it gave ${rc}")
  set(${result} "${rc}" PARENT_SCOPE)
endfunction()
if(START)
  boot_prefix(rc)
  if(NOT rc EQUAL 7)
    execute_process(COMMAND ${env} ${WINESERVER} -k ${quiet})
    file(REMOVE_RECURSE ${PREFIX})
    boot_prefix(rc)
    if(NOT rc EQUAL 7)
      file(READ ${log}.run run_output)
      file(READ ${log} boot_output)
      message(FATAL_ERROR "Wine does not start in ${PREFIX} (${rc}):\n${run_output}\n${boot_output}")
    endif()
  endif()
else()
  execute_process(COMMAND ${env} ${WINESERVER} -k ${quiet})
endif()
