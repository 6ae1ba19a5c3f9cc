# Holds the source folders to their order: a folder may include headers only from folders listed
# before it. The same holds for the folders of the UI kit (src/ui), among themselves. Run with
# -DSOURCE_DIR=<src>; prints every include that points the wrong way and fails if there is one.
#
#   cmake -DSOURCE_DIR=src -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(LAYERS platform core identity mail numbers ui ads numbers_ui mail_ui identity_ui settings_ui app)
set(UI_FOLDERS view assets accessibility effects text onscreen motion controls navigation lists media prompts indicators)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR must name the source folder")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(problems "")
set(checked 0)

# Checks the folders `order` under `base` (a folder of SOURCE_DIR, or "" for SOURCE_DIR itself):
# each must have a place in the order, and an include "<prefix><folder>/..." in one of them may
# name only a folder at or before its own. `glob` is GLOB or GLOB_RECURSE.
function(check_order order base prefix glob)
  set(root "${SOURCE_DIR}")
  if(base)
    set(root "${SOURCE_DIR}/${base}")
  endif()
  file(GLOB entries RELATIVE "${root}" "${root}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${root}/${entry}" AND NOT entry IN_LIST order)
      string(APPEND problems "  ${prefix}${entry}/ has no place in the order\n")
    endif()
  endforeach()
  foreach(folder IN LISTS order)
    list(FIND order "${folder}" rank)
    file(${glob} sources RELATIVE "${SOURCE_DIR}" "${root}/${folder}/*.h" "${root}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
      math(EXPR checked "${checked} + 1")
      file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${prefix}[^\"/]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"${prefix}([^\"/]+)/.*$" "\\1" target "${line}")
        list(FIND order "${target}" target_rank)
        if(target_rank EQUAL -1)
          string(APPEND problems "  ${source}: ${line} names no folder of the order\n")
        elseif(target_rank GREATER rank)
          string(APPEND problems "  ${source}: ${line} points down, from ${prefix}${folder}/ to ${prefix}${target}/\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
  set(checked "${checked}" PARENT_SCOPE)
endfunction()

check_order("${LAYERS}" "" "" GLOB_RECURSE)
check_order("${UI_FOLDERS}" ui "ui/" GLOB)

if(problems)
  message(FATAL_ERROR "Includes against the layer order (${LAYERS}) or the kit's (${UI_FOLDERS}):\n${problems}")
endif()
message(STATUS "Both orders hold (${checked} files read)")
