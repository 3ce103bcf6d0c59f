# zor_add_test(NAME SOURCES src... LIBS lib... [THREADS] [GUI])
#
# Registers one GoogleTest program with CTest. THREADS marks tests whose
# threads also run under ThreadSanitizer (label "threads", target
# threaded_tests); GUI marks tests that need the Qt widgets (label "gui",
# run headless on the offscreen platform).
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
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set(labels "")
  if(ARG_THREADS)
    list(APPEND labels threads)
    add_dependencies(threaded_tests ${name})
  endif()
  if(ARG_GUI)
    list(APPEND labels gui)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${labels}"
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZOR_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ZOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
