# The rooms of src/ and the rooms each may include. A room's sources see an include tree in the build
# folder that links to itself and to those rooms only, so "room/header.h" of any other room is not found.
include_guard(GLOBAL)

# vornelle_room(NAME [ALLOWED...] [EXCLUDE file...]): the static library vornelle_room_NAME of src/NAME.
function(vornelle_room name)
  cmake_parse_arguments(PARSE_ARGV 1 room "" "" "EXCLUDE")
  set(allowed ${room_UNPARSED_ARGUMENTS})
  set(tree ${CMAKE_BINARY_DIR}/rooms/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  foreach(other IN LISTS allowed ITEMS ${name})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${other} ${tree}/${other} SYMBOLIC)
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  foreach(excluded IN LISTS room_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/src/${name}/${excluded}$")
  endforeach()
  add_library(vornelle_room_${name} STATIC ${sources})
  # Handing the tree on is safe: a room that may use this one may use all that this one uses.
  target_include_directories(vornelle_room_${name} PUBLIC ${tree})
  foreach(other IN LISTS allowed)
    target_link_libraries(vornelle_room_${name} PUBLIC vornelle_room_${other})
  endforeach()
endfunction()
