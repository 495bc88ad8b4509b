# What each of the system's rooms may include: itself and the rooms it stands on; a new room is
# one more line. One test per room compiles a file that asks, for a header of every folder of
# src/, whether it is found from that room, so that a room widened against the direction, or
# one standing on a folder this table does not give it, fails a test.
set(ZEL_SEES_menu menu console machine charset host)
set(ZEL_SEES_input input console machine charset host)
set(ZEL_SEES_search search menu console machine charset host)
set(ZEL_SEES_screen screen search menu input console machine charset host)
set(ZEL_SEES_output output menu input console machine charset host)
set(ZEL_SEES_lineedit lineedit menu input console machine charset host)
set(ZEL_SEES_edit edit screen search lineedit menu input console machine charset host)

file(GLOB zel_folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/src/*)
get_cmake_property(zel_variables VARIABLES)
list(FILTER zel_variables INCLUDE REGEX "^ZEL_SEES_")
list(TRANSFORM zel_variables REPLACE "^ZEL_SEES_" "")
foreach(room ${zel_variables})
  set(checks "")
  foreach(path ${zel_folders})
    get_filename_component(folder ${path} NAME)
    file(GLOB headers ${path}/*.h)
    if(NOT IS_DIRECTORY ${path} OR NOT headers)
      continue()
    endif()
    list(GET headers 0 header)
    get_filename_component(header ${header} NAME)
    if(folder IN_LIST ZEL_SEES_${room})
      set(seen 1)
      set(why "cannot see")
    else()
      set(seen 0)
      set(why "must not see")
    endif()
    string(APPEND checks "#if __has_include(\"${folder}/${header}\") != ${seen}\n"
                         "#error \"the room ${room} ${why} ${folder}/\"\n#endif\n")
  endforeach()
  set(source ${CMAKE_BINARY_DIR}/room_checks/${room}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "${checks}")
  add_test(NAME rooms.${room}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
                   "-I$<JOIN:$<TARGET_PROPERTY:zel_${room},INCLUDE_DIRECTORIES>,;-I>" ${source}
           COMMAND_EXPAND_LISTS)
  set_tests_properties(rooms.${room} PROPERTIES LABELS unit)
endforeach()
