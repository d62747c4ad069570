# Native tests of the core against recording fakes of its ports.
file(GLOB VORNELLE_CORE_TESTS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/core/*.cpp ${PROJECT_SOURCE_DIR}/tests/core/fakes/*.cpp)
add_executable(core_tests ${VORNELLE_CORE_TESTS})
target_include_directories(core_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(core_tests PRIVATE vornelle_core GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)

# The README's picture of pixel alignment, drawn by the core itself (docs/pixel-align.png).
add_executable(align_picture ${PROJECT_SOURCE_DIR}/tests/tools/align_picture.cpp
  ${PROJECT_SOURCE_DIR}/tests/core/fakes/recording_surface.cpp)
target_include_directories(align_picture PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(align_picture PRIVATE vornelle_core GTest::gtest)
