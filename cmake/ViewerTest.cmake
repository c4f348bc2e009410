include(GoogleTest)
find_package(GTest REQUIRED)
# viewer_add_test(NAME SOURCES ... LIBS ... [TIMEOUT SECONDS] [LABELS ...]); each test 120 s
# unless told.
function(viewer_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(labels "")
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} ${labels}
    ENVIRONMENT "VIEWER_SOURCE_DIR=${CMAKE_SOURCE_DIR};VIEWER_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
