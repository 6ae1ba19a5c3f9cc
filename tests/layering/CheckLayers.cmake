# Holds the source folders to their order: a folder may include headers only from folders listed
# before it. Run with -DSOURCE_DIR=<src>; prints every include that points the wrong way and
# fails if there is one.
#
#   cmake -DSOURCE_DIR=src -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(LAYERS platform core identity mail numbers ui ads numbers_ui mail_ui identity_ui settings_ui app)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR must name the source folder")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# Every folder that holds code must have a place in the order.
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(problems "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry IN_LIST LAYERS)
    string(APPEND problems "  ${entry}/ has no place in the layer order\n")
  endif()
endforeach()

set(checked 0)
foreach(layer IN LISTS LAYERS)
  list(FIND LAYERS "${layer}" rank)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" target "${line}")
      list(FIND LAYERS "${target}" target_rank)
      if(target_rank EQUAL -1)
        string(APPEND problems "  ${source}: ${line} names no source folder\n")
      elseif(target_rank GREATER rank)
        string(APPEND problems "  ${source}: ${line} points down, from ${layer}/ to ${target}/\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the layer order (${LAYERS}):\n${problems}")
endif()
message(STATUS "Layer order holds in ${checked} files")
