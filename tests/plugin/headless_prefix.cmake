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
if(START)
  file(MAKE_DIRECTORY ${PREFIX})
  execute_process(COMMAND ${env} ${WINESERVER} -p RESULT_VARIABLE rc ${quiet})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the wineserver of ${PREFIX} did not start (${rc})")
  endif()
  execute_process(COMMAND ${env} ${WINE} wineboot -i RESULT_VARIABLE rc ${quiet})
  message(STATUS "${PREFIX}: booted (${rc})")
else()
  execute_process(COMMAND ${env} ${WINESERVER} -k ${quiet})
endif()
