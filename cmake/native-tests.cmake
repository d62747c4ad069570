# Native tests of the core against recording fakes of its ports.
file(GLOB VORNELLE_CORE_TESTS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/core/*.cpp ${PROJECT_SOURCE_DIR}/tests/core/fakes/*.cpp)
add_executable(core_tests ${VORNELLE_CORE_TESTS})
target_include_directories(core_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(core_tests PRIVATE vornelle_core GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)
