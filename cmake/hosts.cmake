# The hosts stand beside the PC: each gives it the primitives of one kind of
# machine from a folder of its own. A host is that folder and one
# loncalc_host() entry in CMakeLists.txt: its library, the program's choice
# of host (main.cpp includes the generated program_host.hpp), its tests and
# the floor check all follow from the entry.
#
#   loncalc_host(NAME CLASS <class> PROGRAM_ON <system>
#                [BUILT_ON <system>...] [OWN_CALLS <file>...]
#                [TESTED_ON <system>...] [TEST_LIBRARIES <library>...]
#                [PROGRAM_SETUP <cmake file>...])
#
# NAME: the folder; its library loncalc_NAME is every .cpp file in it.
# CLASS: the host class of NAME/host.hpp, constructed with the cells that the
# dialogue's longest entry needs. PROGRAM_ON: the system whose program runs on
# this host. BUILT_ON: the other systems whose builds compile the library (to
# test it there, or for the libraries that use it). OWN_CALLS: the files that
# call the system itself, compiled only on PROGRAM_ON. TESTED_ON: the systems
# whose builds make tests/NAME, with TEST_LIBRARIES besides the host's own.
# PROGRAM_SETUP: what else the program needs on PROGRAM_ON (its resources, its
# page), included once the program's target is made.
# The systems: unix, windows, web.
if(EMSCRIPTEN)
  set(LONCALC_SYSTEM web)
elseif(WIN32)
  set(LONCALC_SYSTEM windows)
else()
  set(LONCALC_SYSTEM unix)
endif()

set_property(GLOBAL PROPERTY LONCALC_HOSTS "")
set_property(GLOBAL PROPERTY LONCALC_TESTED_HOSTS "")

function(loncalc_host name)
  cmake_parse_arguments(PARSE_ARGV 1 host "" "CLASS;PROGRAM_ON"
                        "BUILT_ON;OWN_CALLS;TESTED_ON;TEST_LIBRARIES;PROGRAM_SETUP")
  if(NOT host_CLASS OR NOT host_PROGRAM_ON OR host_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "loncalc_host(${name}): CLASS and PROGRAM_ON are needed "
                        "(unknown: ${host_UNPARSED_ARGUMENTS})")
  endif()
  set_property(GLOBAL APPEND PROPERTY LONCALC_HOSTS ${name})
  set(program_host FALSE)
  if(LONCALC_SYSTEM STREQUAL host_PROGRAM_ON)
    set(program_host TRUE)
  elseif(NOT LONCALC_SYSTEM IN_LIST host_BUILT_ON)
    return()
  endif()

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT program_host)
    foreach(own IN LISTS host_OWN_CALLS)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${own})
    endforeach()
  endif()
  add_library(loncalc_${name} STATIC ${sources})
  target_include_directories(loncalc_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(loncalc_${name} PUBLIC loncalc_pc)

  if(LONCALC_SYSTEM IN_LIST host_TESTED_ON)
    set_property(GLOBAL APPEND PROPERTY LONCALC_TESTED_HOSTS ${name})
    set_property(GLOBAL PROPERTY LONCALC_HOST_${name}_TEST_LIBRARIES ${host_TEST_LIBRARIES})
  endif()
  if(program_host)
    get_property(chosen GLOBAL PROPERTY LONCALC_PROGRAM_HOST)
    if(chosen)
      message(FATAL_ERROR "two hosts for the ${LONCALC_SYSTEM} program: ${chosen} and ${name}")
    endif()
    set_property(GLOBAL PROPERTY LONCALC_PROGRAM_HOST ${name})
    set_property(GLOBAL PROPERTY LONCALC_PROGRAM_SETUP ${host_PROGRAM_SETUP})
    set(LONCALC_HOST_HEADER "${name}/host.hpp")
    set(LONCALC_HOST_CLASS "${host_CLASS}")
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program_host.hpp.in
                   ${CMAKE_BINARY_DIR}/generated/program_host.hpp @ONLY)
  endif()
endfunction()
