# Fails when a file of a lower floor includes a header of a higher one, so the
# layering cannot drift back unnoticed. Floors from the bottom up:
#   pc < runtime < console < program < dialogue < main.cpp
# A file may include headers of its own floor and of the floors below it.
#
#   cmake -DROOT=<source tree> -P check_floors.cmake
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_floors.cmake")
endif()

set(floors pc runtime console program dialogue)
set(violations "")

function(floor_rank floor out)
  list(FIND floors "${floor}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(check_file file own_rank)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_0-9]+)/")
      floor_rank("${CMAKE_MATCH_1}" included_rank)
      if(included_rank GREATER own_rank)
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        set(violations "${violations}\n  ${shown}: ${line}" PARENT_SCOPE)
      endif()
    endif()
  endforeach()
endfunction()

set(checked 0)
foreach(floor IN LISTS floors)
  floor_rank(${floor} rank)
  file(GLOB_RECURSE sources "${ROOT}/${floor}/*.hpp" "${ROOT}/${floor}/*.cpp")
  foreach(source IN LISTS sources)
    check_file("${source}" ${rank})
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
if(EXISTS "${ROOT}/main.cpp")
  list(LENGTH floors top)
  check_file("${ROOT}/main.cpp" ${top})
  math(EXPR checked "${checked} + 1")
endif()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${ROOT}")
endif()
if(violations)
  message(FATAL_ERROR "a floor includes a header of a floor above it:${violations}")
endif()
message(STATUS "${checked} files keep to their floors")
