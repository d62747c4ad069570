# Windows-side tests, run by ctest under Wine in the virtual display.
option(VORNELLE_LONG_TESTS "Also run the soak test" OFF)

file(GLOB VORNELLE_WIN_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win/*.cpp)
add_executable(win_tests ${VORNELLE_WIN_TESTS})
target_include_directories(win_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(win_tests PRIVATE vornelle_win GTest::gtest_main)
set_target_properties(win_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME win_tests COMMAND win_tests --gtest_output=xml:win_tests.xml
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(win_tests PROPERTIES TIMEOUT 600)

file(GLOB VORNELLE_E2E_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/driver/*.cpp)
if(VORNELLE_E2E_TESTS)
  add_executable(e2e_tests ${VORNELLE_E2E_TESTS})
  target_include_directories(e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(e2e_tests PRIVATE vornelle_core GTest::gtest_main gdi32 user32 shell32 ole32 uuid)
  set_target_properties(e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(e2e_tests Vornelle demo_game)
  add_test(NAME e2e_tests COMMAND e2e_tests --gtest_output=xml:e2e_tests.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_tests PROPERTIES TIMEOUT 1800)
endif()
