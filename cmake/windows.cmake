# The 32-bit Windows program, its libraries and its tests (run under Wine by ctest).
set(VORNELLE_DEPS ${VORNELLE_BUILD}/deps/mingw)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0601)
# One portable executable: no mingw runtime DLL beside it.
add_link_options(-static -static-libgcc -static-libstdc++)

add_library(vornelle_png STATIC IMPORTED)
set_target_properties(vornelle_png PROPERTIES
  IMPORTED_LOCATION ${VORNELLE_DEPS}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${VORNELLE_DEPS}/include)
add_library(vornelle_zlib STATIC IMPORTED)
set_target_properties(vornelle_zlib PROPERTIES IMPORTED_LOCATION /usr/i686-w64-mingw32/lib/libz.a)

# Pictures are drawn by a small host program at build time.
find_program(VORNELLE_HOST_CXX NAMES g++ c++ REQUIRED)
set(VORNELLE_ART ${CMAKE_BINARY_DIR}/art)
add_custom_command(
  OUTPUT ${VORNELLE_ART}/sample_screen.png ${VORNELLE_ART}/vornelle.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORNELLE_ART}
  COMMAND ${VORNELLE_HOST_CXX} -std=c++20 -O2 -o ${VORNELLE_ART}/vornelle_art
          ${PROJECT_SOURCE_DIR}/tools/art/vornelle_art.cpp -lz
  COMMAND ${VORNELLE_ART}/vornelle_art ${VORNELLE_ART}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/art/vornelle_art.cpp
  COMMENT "Drawing the sample picture and the icon")
add_custom_target(vornelle_art_files DEPENDS ${VORNELLE_ART}/sample_screen.png ${VORNELLE_ART}/vornelle.ico)

# The update page makes a release: cmake --preset release -DVORNELLE_UPDATE_URL=https://...
# Without one the program is a test build, which says that it has no update page and is marked as such in its
# version information and its package name.
set(VORNELLE_UPDATE_URL "" CACHE STRING "Web page that announces new versions; empty for a test build")
# The shell opens whatever it is given: anything but a web address would start a program or open a file.
if(NOT VORNELLE_UPDATE_URL STREQUAL "" AND
   NOT VORNELLE_UPDATE_URL MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~%!$&'()*+,;=:@/?#-]*)?$")
  message(FATAL_ERROR "VORNELLE_UPDATE_URL must be an http or https address, got: ${VORNELLE_UPDATE_URL}")
endif()
if(VORNELLE_UPDATE_URL STREQUAL "")
  set(VORNELLE_TEST_BUILD 1)
else()
  set(VORNELLE_TEST_BUILD 0)
endif()
# Windows refuses to start a program whose manifest version has fewer than four parts.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "the project version must have four parts, got: ${PROJECT_VERSION}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/src/app/build_config.h.in ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/app/vornelle.manifest.in ${CMAKE_BINARY_DIR}/generated/vornelle.manifest @ONLY)

# One library a room. Each room compiles against an include tree that holds only the rooms it may use,
# so an include that points the wrong way does not compile.
include(${PROJECT_SOURCE_DIR}/cmake/layers.cmake)
vornelle_room(win core)
target_link_libraries(vornelle_room_win PUBLIC vornelle_png vornelle_zlib
  comctl32 comdlg32 shell32 ole32 oleaut32 uuid gdi32 user32 kernel32)
vornelle_room(overlay core win)
vornelle_room(console core win)
vornelle_room(capture core win)
vornelle_room(app core win overlay console capture EXCLUDE main.cpp)
target_include_directories(vornelle_room_app PUBLIC ${CMAKE_BINARY_DIR}/generated)

# Everything of the program but its entry, for the executable, the window tests and the benchmarks.
add_library(vornelle_win INTERFACE)
target_link_libraries(vornelle_win INTERFACE vornelle_room_app)

set(VORNELLE_RC ${PROJECT_SOURCE_DIR}/src/app/vornelle.rc)
set_source_files_properties(${VORNELLE_RC} PROPERTIES
  OBJECT_DEPENDS "${VORNELLE_ART}/sample_screen.png;${VORNELLE_ART}/vornelle.ico;${CMAKE_BINARY_DIR}/generated/vornelle.manifest;${CMAKE_BINARY_DIR}/generated/build_config.h")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${VORNELLE_ART} -I${CMAKE_BINARY_DIR}/generated -I${PROJECT_SOURCE_DIR}/src/app -c 65001")

add_executable(Vornelle WIN32 ${PROJECT_SOURCE_DIR}/src/app/main.cpp ${VORNELLE_RC})
add_dependencies(Vornelle vornelle_art_files)
target_link_libraries(Vornelle PRIVATE vornelle_win)
target_link_options(Vornelle PRIVATE -municode)
# A 32-bit program that keeps no pointer in an int may use 4 GB on 64-bit Windows; the program draws its own
# windows, so Remote Desktop needs no compatibility shims for it. Relocatable and no-execute data as well.
target_link_options(Vornelle PRIVATE -Wl,--large-address-aware -Wl,--tsaware -Wl,--dynamicbase -Wl,--nxcompat)
# The released program carries no debug sections or symbols.
target_link_options(Vornelle PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
set_target_properties(Vornelle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_executable(demo_game WIN32 ${PROJECT_SOURCE_DIR}/tests/e2e/demo_game.cpp)
target_link_options(demo_game PRIVATE -municode)
target_link_libraries(demo_game PRIVATE gdi32 user32 shell32)
set_target_properties(demo_game PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(VORNELLE_TESTS)
  include(${PROJECT_SOURCE_DIR}/cmake/windows-tests.cmake)
endif()

# The package check runs when tools/package has written dist/ (tools/test does so first).
if(VORNELLE_TESTS)
  add_executable(version_probe ${PROJECT_SOURCE_DIR}/tests/package/version_probe.cpp)
  target_link_options(version_probe PRIVATE -municode)
  target_link_libraries(version_probe PRIVATE version)
  add_test(NAME package COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check-package
    ${PROJECT_SOURCE_DIR}/dist ${PROJECT_VERSION} $<TARGET_FILE:version_probe>)
  # The same package signed with the throw-away certificate that tools/test makes.
  add_test(NAME package-signed COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check-package
    ${VORNELLE_BUILD}/signed-dist ${PROJECT_VERSION} $<TARGET_FILE:version_probe> ${VORNELLE_BUILD}/signing/cert.pem)
endif()
