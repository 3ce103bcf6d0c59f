# zor_add_test(NAME SOURCES src... LIBS lib... [THREADS] [GUI])
#
# Builds one GoogleTest program and registers each of its test cases with
# CTest on its own ("<program>.<Suite>.<Case>"), so that a failure names its
# case and cases run in parallel. THREADS marks tests whose threads also run
# under ThreadSanitizer (label "threads", target threaded_tests); GUI marks
# tests that need the Qt widgets (label "gui", run headless on the offscreen
# platform).
#
# The cases are listed when CTest starts (PRE_TEST), not after linking, so a
# build never runs a sanitized test program. Each case has a time limit by
# label: a hung widget test fails within a minute, while the threaded tests
# talk to the simulated box through pseudo-terminals and need more room.
#
# Every test links zor_tool_dirs (tools/build_dirs.h): the source
# folder and the folder of the built programs below, from CTest's
# environment or compiled in, so that a test program also runs on its own.
include(GoogleTest)

set(ZOR_TEST_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
set(ZOR_TEST_BIN_DIR "${CMAKE_BINARY_DIR}/bin")

set(ZOR_TEST_TIMEOUT 60 CACHE STRING "Seconds one test case may take")
set(ZOR_TEST_TIMEOUT_GUI 60 CACHE STRING "Seconds one widget test case may take")
set(ZOR_TEST_TIMEOUT_THREADS 120 CACHE STRING "Seconds one threaded test case may take")

if(NOT TARGET threaded_tests)
  add_custom_target(threaded_tests)
endif()

function(zor_add_test name)
  cmake_parse_arguments(ARG "THREADS;GUI" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_GUI AND NOT ZOR_WITH_GUI)
    return()
  endif()
  if(ZOR_TSAN AND NOT ARG_THREADS)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(ARG_GUI)
    # A main that creates the QApplication (tests/support/gui_test_main.cpp).
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zor_gui_test_main GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE zor_tool_dirs)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set(labels "")
  set(timeout ${ZOR_TEST_TIMEOUT})
  if(ARG_THREADS)
    list(APPEND labels threads)
    add_dependencies(threaded_tests ${name})
    set(timeout ${ZOR_TEST_TIMEOUT_THREADS})
  endif()
  if(ARG_GUI)
    list(APPEND labels gui)
    set(timeout ${ZOR_TEST_TIMEOUT_GUI})
  endif()
  set(environment
    "QT_QPA_PLATFORM=offscreen"
    "ZOR_BIN_DIR=${ZOR_TEST_BIN_DIR}"
    "ZOR_SOURCE_DIR=${ZOR_TEST_SOURCE_DIR}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    TEST_LIST ${name}_TESTS
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${timeout})
  # Lists (labels, environment) do not survive the discovery's PROPERTIES,
  # so CTest sets them on the listed cases once discovery has run.
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    LABELS [==[${labels}]==]\n"
    "    ENVIRONMENT [==[${environment}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
