# Test programs: one CTest entry per program (Wine starts cost seconds each).
set(KV_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")

function(kv_setup_gtest)
  if(TARGET gtest)
    return()
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${KV_GTEST_DIR} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -w)
    endif()
  endforeach()
endfunction()

# Test sources read GoogleTest's and GoogleMock's headers from the tree's
# precompiled header (kv_test_headers, made in tests/) where there is one.
function(kv_reuse_test_headers target)
  if(TARGET kv_test_headers)
    target_precompile_headers(${target} REUSE_FROM kv_test_headers)
  endif()
endfunction()

# Test sources that several programs list (rigs, fixtures, test modules)
# are compiled once per tree: kv_share_test_sources(<file>...) makes an
# object library of each, which kv_add_test links in place of the file.
function(kv_share_test_sources)
  kv_setup_gtest()
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    string(MAKE_C_IDENTIFIER "kv_shared_${relative}" lib)
    add_library(${lib} OBJECT ${source})
    target_link_libraries(${lib} PRIVATE gmock)
    kv_reuse_test_headers(${lib})
    set_property(GLOBAL PROPERTY "KV_SHARED_TEST_OBJECTS ${path}" ${lib})
  endforeach()
endfunction()

# kv_add_test(<name> SOURCES ... LIBS ... [WINDOW])
function(kv_add_test name)
  if(name IN_LIST KV_WIN32_LEFT_OUT)
    return()
  endif()
  cmake_parse_arguments(T "WINDOW" "" "SOURCES;LIBS" ${ARGN})
  kv_setup_gtest()
  set(sources)
  set(shared_libs)
  foreach(source ${T_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    get_property(lib GLOBAL PROPERTY "KV_SHARED_TEST_OBJECTS ${path}")
    if(lib)
      list(APPEND shared_libs ${lib})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${shared_libs} ${T_LIBS} gmock gtest_main)
  kv_reuse_test_headers(${name})
  kv_link_core(${name})
  if(KV_NO_RUN)
    return()
  endif()
  if(KV_WINDOWS)
    # Window tests need the display the Wine session runs on (one Xvfb for
    # the whole session, see tools/wine-session.sh).
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;KV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  elseif(KV_TSAN)
    # The races left to other work are listed, by function, in the
    # suppressions file; any other report fails the test.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=7:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan_suppressions.txt")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

# The core is built as object libraries, one per folder, and every program
# links all their objects: nothing that registers itself at load (serial
# classes, module types) can be dropped by the linker.
function(kv_core_library lib)
  add_library(${lib} OBJECT ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KV_CORE_LIBS ${lib})
endfunction()

function(kv_link_core target)
  get_property(libs GLOBAL PROPERTY KV_CORE_LIBS)
  find_package(Threads REQUIRED)
  target_link_libraries(${target} PRIVATE ${libs} Threads::Threads)
endfunction()
