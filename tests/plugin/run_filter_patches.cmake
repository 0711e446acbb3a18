# The oscillator patch through each filter type, in a copy of Kelvortan.dll
# in kv_testhost.exe. With -DTYPE (one entry per type): the filter passes the
# 440 Hz saw at its pitch with no denormal or non-finite sample, and its
# render is kept as ${RENDERS}/filter<INDEX>.wav. Without it (after all types):
# the retired names of the Moog filter ("Filter2 obsolete", "Filter obs")
# rendered exactly what "Moog Filter" rendered, and different filters
# sounded different.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=oscillator_patch_tool.exe -DTYPE=filter type
# -DINDEX=its number -DRENDERS=folder -DOUT=folder
if(DEFINED TYPE)
  include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
  file(REMOVE ${RENDERS}/filter${INDEX}.wav)
  kv_plugin_copy()
  kv_wine_step("writing the patch through \"${TYPE}\" failed" out ${TOOL} write ${dll_title}.dat "${TYPE}")
  kv_wine_step("kv_testhost failed for \"${TYPE}\"" out
    ${HOST} ${dll_name} filter${INDEX}.wav 0.5 44100 256 --float --probe=0.1:0.3:440)
  message(STATUS "${TYPE}:\n${out}")
  if(NOT out MATCHES "1 of 1 notes sound")
    message(FATAL_ERROR "\"${TYPE}\" does not pass the 440 Hz saw at its pitch:\n${out}")
  endif()
  foreach(bad "denormal samples" "non-finite samples")
    string(FIND "${out}" "${bad}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "\"${TYPE}\": ${bad}\n${out}")
    endif()
  endforeach()
  file(COPY ${OUT}/filter${INDEX}.wav DESTINATION ${RENDERS})
  return()
endif()

foreach(index RANGE 7)
  if(NOT EXISTS ${RENDERS}/filter${index}.wav)
    message(FATAL_ERROR "filter ${index} has no render in ${RENDERS}")
  endif()
  file(SHA256 ${RENDERS}/filter${index}.wav hash_${index})
endforeach()
# "Moog Filter" is number 4, its retired names 5 and 6.
foreach(retired 5 6)
  if(NOT hash_${retired} STREQUAL hash_4)
    message(FATAL_ERROR "a retired name of the Moog filter renders other samples than \"Moog Filter\"")
  endif()
endforeach()
# Different filters sound different.
if(hash_0 STREQUAL hash_1 OR hash_0 STREQUAL hash_4 OR hash_3 STREQUAL hash_4)
  message(FATAL_ERROR "two different filters rendered the same samples")
endif()
message(STATUS "the retired names render as \"Moog Filter\"; the filters differ")
