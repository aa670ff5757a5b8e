# Fails when a file reaches where its floor may not, so the layering cannot
# drift back unnoticed. Floors from the bottom up:
#   pc < runtime < console < program < dialogue < main.cpp
# A file of a floor may include headers of its own floor and of the floors
# below it, and no host. The hosts stand beside pc: a host includes only its
# own folder and pc. Only main.cpp (and the benchmarks, fuzzers and tests,
# which are not checked here) include a host.
#
#   cmake -DROOT=<source tree> -DHOSTS=<host>,<host>... -P check_floors.cmake
# The hosts are the folders of CMakeLists.txt's loncalc_host() entries.
if(NOT DEFINED ROOT OR NOT DEFINED HOSTS)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -DHOSTS=<host>,... -P check_floors.cmake")
endif()

set(floors pc runtime console program dialogue)
string(REPLACE "," ";" hosts "${HOSTS}")
set(violations "")

# The folders a file of `folder` may include from.
function(allowed_folders folder out)
  list(FIND floors "${folder}" rank)
  if(rank GREATER -1)
    list(SUBLIST floors 0 ${rank} below)
    set(${out} ${below} ${folder} PARENT_SCOPE)
  elseif(folder STREQUAL "main.cpp")
    set(${out} ${floors} ${hosts} PARENT_SCOPE)
  else()
    set(${out} pc ${folder} PARENT_SCOPE)  # a host
  endif()
endfunction()

function(check_file file folder)
  allowed_folders("${folder}" allowed)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_0-9]+)/")
      set(included "${CMAKE_MATCH_1}")
      list(FIND floors "${included}" is_floor)
      list(FIND hosts "${included}" is_host)
      list(FIND allowed "${included}" is_allowed)
      if((is_floor GREATER -1 OR is_host GREATER -1) AND is_allowed EQUAL -1)
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        set(violations "${violations}\n  ${shown}: ${line}" PARENT_SCOPE)
      endif()
    endif()
  endforeach()
endfunction()

set(checked 0)
foreach(folder IN LISTS floors hosts)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    check_file("${source}" ${folder})
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
if(EXISTS "${ROOT}/main.cpp")
  check_file("${ROOT}/main.cpp" main.cpp)
  math(EXPR checked "${checked} + 1")
endif()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${ROOT}")
endif()
if(violations)
  message(FATAL_ERROR "a file includes a header its floor may not use:${violations}")
endif()
message(STATUS "${checked} files keep to their floors")
