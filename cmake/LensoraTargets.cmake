# Helpers shared by the subsystem folders.

function(lensora_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
endfunction()

# lensora_subsystem(<name> [SOURCES ...] [WINDOW_SOURCES ...] [LIBS ...])
# Makes the static library lensora_<name> from SOURCES (code that needs no
# window class) and queues WINDOW_SOURCES for the lensora_windows object library.
function(lensora_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;WINDOW_SOURCES;LIBS" ${ARGN})
  set(target lensora_${name})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    lensora_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
  foreach(src IN LISTS ARG_WINDOW_SOURCES)
    set_property(GLOBAL APPEND PROPERTY LENSORA_WINDOW_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
endfunction()
