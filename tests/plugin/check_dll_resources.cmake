# The plug-in library carries its own resources: the dialog templates 147,
# 148 and 164 and the browse button's bitmap (read back with windres).
# -DWINDRES=windres -DPLUGIN=dll
execute_process(COMMAND ${WINDRES} -i ${PLUGIN} -O rc RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "windres could not read ${PLUGIN}: ${err}")
endif()
foreach(want "147 DIALOG 0, 0, 186, 86" "CAPTION \"Patch Copy\"" "148 DIALOG 0, 0, 186, 86"
             "CAPTION \"Pattern Copy\"" "164 DIALOGEX 0, 0, 186, 167" "\"IDB_BROWSE_BTNU\" 2 /* RT_BITMAP */")
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PLUGIN} lacks: ${want}")
  endif()
endforeach()
