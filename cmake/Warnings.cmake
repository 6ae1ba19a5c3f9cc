# Warnings for our own targets; third-party headers come in as system includes.
function(ferrow_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wimplicit-fallthrough)
endfunction()

# A library of ours: sources plus public include root at src/.
# Shared, so that the hundred programs of the suite hold only their own code: linked statically,
# each held the whole app with its debug information, some 15 GB over both builds. The fuzz
# build stays static, for libFuzzer's coverage of every library.
if(FERROW_FUZZ)
  set(FERROW_LIBRARY_TYPE STATIC)
else()
  set(FERROW_LIBRARY_TYPE SHARED)
endif()
function(ferrow_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${FERROW_LIBRARY_TYPE} ${ARG_SOURCES})
  # Loaded with the program, never opened later: its thread_local variables sit in the threads'
  # static blocks and are reached directly, not through __tls_get_addr. (Through that call, the
  # leak checker's record of each thread's blocks could take a static block for a dynamic one and
  # read a wrong range, which crashed it at exit now and then.)
  if(FERROW_LIBRARY_TYPE STREQUAL "SHARED")
    target_compile_options(${name} PRIVATE -ftls-model=initial-exec)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  ferrow_warnings(${name})
endfunction()
