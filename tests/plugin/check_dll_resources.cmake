# The plug-in library carries its own resources: the dialog templates 147,
# 148 and 164, the browse button's bitmap, the zoom buttons' bitmap 166 (a
# 24 x 11, 4-bit picture whose palette starts with the four button colours)
# and the string table of the module types' names and categories, which
# holds exactly four strings (read back with windres).
# -DWINDRES=windres -DPLUGIN=dll
execute_process(COMMAND ${WINDRES} -i ${PLUGIN} -O rc RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "windres could not read ${PLUGIN}: ${err}")
endif()
foreach(want "147 DIALOG 0, 0, 186, 86" "CAPTION \"Patch Copy\"" "148 DIALOG 0, 0, 186, 86"
             "CAPTION \"Pattern Copy\"" "164 DIALOGEX 0, 0, 186, 167" "\"IDB_BROWSE_BTNU\" 2 /* RT_BITMAP */"
             "166 2 /* RT_BITMAP */\nBEGIN\n  0x28L      , 0x18L      , 0xbL       , 0x40001L   ,"
             "0x10L      , 0x0L       , 0x0L       , 0x808080L  , 0xc0c0c0L  , 0xffffffL  ,"
             "STRINGTABLE\nBEGIN\n  32819, \"Oscillator\"\n  32820, \"Waveform\"\n  32821, \"ADSR\"\n  32822, \"Phase Dist Osc\"\nEND")
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PLUGIN} lacks: ${want}")
  endif()
endforeach()
string(REGEX MATCHALL "\n  [0-9]+, \"" strings "${out}")
list(LENGTH strings count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "${PLUGIN} holds ${count} strings, not the four of the module types")
endif()
