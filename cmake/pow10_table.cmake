# The power-of-ten factors of the decimal conversion are computed exactly at
# build time by a small generator (tools/gen_pow10.cpp), never typed in.
#
# The generator must run on the build machine. A native build runs its own
# gen_pow10; a cross build with an emulator runs the target's gen_pow10
# through it. A cross build without one (a Debian cross build, or the i386
# build) compiles the generator a second time with the build machine's C++
# compiler: LONCALC_BUILD_CXX, by default $CXX_FOR_BUILD or else c++. The
# target's gen_pow10 is built either way, and a cross build's tests run it
# (natively or emulated) and compare its table byte for byte with the one in
# use (tests/CMakeLists.txt).
add_executable(gen_pow10 tools/gen_pow10.cpp)
if(EMSCRIPTEN)
  # Run under node (the cross-compiling emulator), writing to the real disk.
  target_link_options(gen_pow10 PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1)
endif()

set(LONCALC_POW10_TABLE ${CMAKE_CURRENT_BINARY_DIR}/generated/pow10_table.inc)
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(build_cxx_default c++)
  if(DEFINED ENV{CXX_FOR_BUILD})
    set(build_cxx_default $ENV{CXX_FOR_BUILD})
  endif()
  set(LONCALC_BUILD_CXX ${build_cxx_default} CACHE STRING
      "The build machine's C++ compiler, for the generator a cross build runs")
  set(generator ${CMAKE_CURRENT_BINARY_DIR}/gen_pow10-for-build)
  set(generator_source ${CMAKE_CURRENT_SOURCE_DIR}/tools/gen_pow10.cpp)
  add_custom_command(
    OUTPUT ${generator}
    COMMAND ${LONCALC_BUILD_CXX} -std=c++20 -O2 -o ${generator} ${generator_source}
    DEPENDS ${generator_source}
    COMMENT "Building the power-of-ten generator for the build machine")
  set(generator_depends ${generator})
else()
  set(generator gen_pow10)
  set(generator_depends gen_pow10)
endif()

add_custom_command(
  OUTPUT ${LONCALC_POW10_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND ${generator} ${LONCALC_POW10_TABLE}
  DEPENDS ${generator_depends})
add_custom_target(pow10_table DEPENDS ${LONCALC_POW10_TABLE})
