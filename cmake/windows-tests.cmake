# Windows-side tests, run by ctest under Wine in the virtual display.
option(VORNELLE_LONG_TESTS "Also run the soak test" OFF)

file(GLOB VORNELLE_WIN_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win/*.cpp)
add_executable(win_tests ${VORNELLE_WIN_TESTS})
target_include_directories(win_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(win_tests PRIVATE vornelle_win GTest::gtest_main)
if(VORNELLE_LONG_TESTS)
  target_compile_definitions(win_tests PRIVATE VORNELLE_LONG_TESTS)
endif()
set_target_properties(win_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The presenter test reads the screen from another process, wine_repro's key watch.
add_dependencies(win_tests wine_repro)
add_test(NAME win_tests COMMAND win_tests --gtest_output=xml:win_tests.xml
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(win_tests PROPERTIES TIMEOUT 600)

# Test-only helpers of the end-to-end tests: the DLL hooked into the program to read its menus (Wine keeps
# menus inside the owning process), a stand-in browser that logs the addresses the shell opens, and the
# driver of the demo screenshot.
add_library(vornelle_probe SHARED ${PROJECT_SOURCE_DIR}/tests/e2e/probe/probe.cpp)
target_include_directories(vornelle_probe PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e)
target_link_libraries(vornelle_probe PRIVATE user32 gdi32)
target_link_options(vornelle_probe PRIVATE -Wl,--kill-at)
set_target_properties(vornelle_probe PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_executable(url_logger WIN32 ${PROJECT_SOURCE_DIR}/tests/e2e/tools/url_logger.cpp)
target_link_options(url_logger PRIVATE -municode)
target_link_libraries(url_logger PRIVATE shell32)
set_target_properties(url_logger PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_executable(demo_drive ${PROJECT_SOURCE_DIR}/tests/e2e/tools/demo_drive.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/process_windows.cpp)
target_include_directories(demo_drive PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_options(demo_drive PRIVATE -municode)
target_link_libraries(demo_drive PRIVATE user32 gdi32)
set_target_properties(demo_drive PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The Wine limit behind the small windows of the grid and dot tests, shown without the program.
add_executable(holes_repro WIN32 ${PROJECT_SOURCE_DIR}/tests/e2e/tools/holes_repro.cpp)
target_link_options(holes_repro PRIVATE -municode)
target_link_libraries(holes_repro PRIVATE user32 gdi32 shell32)
set_target_properties(holes_repro PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The shell, registry and file differences of Wine that the tests note, shown without the program.
add_executable(wine_repro ${PROJECT_SOURCE_DIR}/tests/e2e/tools/wine_repro.cpp)
target_link_options(wine_repro PRIVATE -municode)
target_link_libraries(wine_repro PRIVATE user32 gdi32 shell32 advapi32)
set_target_properties(wine_repro PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# A gdiplus.dll that marks where it was loaded: the reliability tests plant it beside the program.
add_library(planted_gdiplus SHARED ${PROJECT_SOURCE_DIR}/tests/e2e/tools/planted_gdiplus.cpp)
target_link_options(planted_gdiplus PRIVATE -Wl,--kill-at)
set_target_properties(planted_gdiplus PROPERTIES PREFIX "" OUTPUT_NAME planted_gdiplus
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/planted)

# Measures the program's free GDI and USER places from inside its GUI thread, for the soak test.
add_library(capacity_probe SHARED ${PROJECT_SOURCE_DIR}/tests/e2e/tools/capacity_probe.cpp)
target_include_directories(capacity_probe PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(capacity_probe PRIVATE user32 gdi32)
target_link_options(capacity_probe PRIVATE -Wl,--kill-at)
set_target_properties(capacity_probe PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

file(GLOB VORNELLE_E2E_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/driver/*.cpp ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
if(VORNELLE_E2E_TESTS)
  add_executable(e2e_tests ${VORNELLE_E2E_TESTS})
  target_include_directories(e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/e2e
    ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  # The capture room for its GDI+ binding, which the driver decodes saved pictures with.
  target_link_libraries(e2e_tests PRIVATE vornelle_room_capture GTest::gtest_main gdi32 user32 shell32 ole32 uuid advapi32
    psapi)
  set_target_properties(e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(e2e_tests Vornelle demo_game vornelle_probe url_logger planted_gdiplus capacity_probe
    wine_repro)
  # Tests that need a display unlike the shared one run on one of their own (tests/e2e/own-display).
  add_test(NAME e2e_tests COMMAND e2e_tests --gtest_filter=-SmallScreen*:Composited*:UnshapedScreen*:TwoMonitors*
    --gtest_output=xml:e2e_tests.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_tests PROPERTIES TIMEOUT 1800)
  if(VORNELLE_LONG_TESTS)
    target_compile_definitions(e2e_tests PRIVATE VORNELLE_LONG_TESTS)
  endif()
  add_test(NAME e2e_small_screen
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e/small-screen ${CMAKE_BINARY_DIR}
      --gtest_output=xml:e2e_small_screen.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  add_test(NAME e2e_composited
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e/own-display ${CMAKE_BINARY_DIR} --compositor
      -- --gtest_filter=Composited* --gtest_output=xml:e2e_composited.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # Wine shows a busy thread's drawing only once the thread has been busy for a while: at 1280 x 1024 the whole
  # dot render can end before that. A larger screen makes it last long enough for its presents to show.
  add_test(NAME e2e_unshaped_screen
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e/own-display ${CMAKE_BINARY_DIR} --screen 2560x1440x24
      --x11-setting ShapeLayeredWindows=N -- --gtest_filter=UnshapedScreen* --gtest_output=xml:e2e_unshaped_screen.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # Two monitors of different sizes, the larger one right of the primary.
  add_test(NAME e2e_two_monitors
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e/own-display ${CMAKE_BINARY_DIR} --two-monitors
      -- --gtest_filter=TwoMonitors* --gtest_output=xml:e2e_two_monitors.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_composited e2e_unshaped_screen e2e_two_monitors PROPERTIES TIMEOUT 600)
  set_tests_properties(e2e_small_screen PROPERTIES TIMEOUT 600)
endif()
