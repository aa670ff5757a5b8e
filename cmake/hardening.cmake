# The protections of a hardened Debian build, for every build of the project:
# stack protector, stack clash protection, control-flow protection (CET) on
# x86, fortified C library calls, a position-independent executable, and full
# RELRO with immediate binding. A package build adds Debian's own flags from
# dpkg-buildflags on top; these are the same protections, so nothing clashes.
#
# LONCALC_FORTIFY is off in the sanitizer builds: AddressSanitizer replaces
# the C library calls that fortification would check.
option(LONCALC_HARDENING "Build with the hardening protections" ON)
option(LONCALC_FORTIFY "Fortify C library calls (_FORTIFY_SOURCE)" ON)

# They are protections of a native ELF program; a WebAssembly build has none
# of them to take.
# Each flag is added only when the build's own flags do not carry it already
# (a Debian package build brings some from dpkg-buildflags), so that every
# compile and link line names each protection once.
function(loncalc_add_compile_flag flag)
  string(FIND " ${CMAKE_CXX_FLAGS} " " ${flag} " found)
  if(found EQUAL -1)
    add_compile_options(${flag})
  endif()
endfunction()
function(loncalc_add_link_flag flag)
  string(FIND " ${CMAKE_EXE_LINKER_FLAGS} " " ${flag} " found)
  if(found EQUAL -1)
    add_link_options(${flag})
  endif()
endfunction()

if(LONCALC_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT EMSCRIPTEN)
  include(CheckCXXCompilerFlag)

  loncalc_add_compile_flag(-fstack-protector-strong)
  # mingw-w64's GCC 12 fails on stack clash protection in functions with
  # structured exception handling, and Windows has no CET to mark for.
  set(checked_flags -fstack-clash-protection -fcf-protection)
  if(WIN32)
    set(checked_flags)
  endif()
  foreach(flag ${checked_flags})
    string(MAKE_C_IDENTIFIER "LONCALC_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      loncalc_add_compile_flag(${flag})
    endif()
  endforeach()

  # Fortification needs an optimised build, and a package build may already
  # define it with Debian's level.
  if(LONCALC_FORTIFY AND NOT "${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()

  if(WIN32)
    # A Windows program: address-space randomisation (a relocatable image,
    # at 64-bit addresses) and no execution of data pages, as the PE linker
    # marks them; RELRO and PIE are ELF's forms of the same. The stack
    # protector's checks live in libssp there, which the driver links.
    add_link_options(-fstack-protector-strong LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)
    return()
  endif()

  # A position-independent executable: Debian's compilers make one by
  # default. Only a compiler that does not gets -fPIE and -pie, so that a link
  # mode chosen elsewhere (-static-pie) is not overridden. Every object ends
  # up in an executable, hence -fPIE and not the -fPIC of a library.
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("#ifndef __PIE__\n#error\n#endif\nint main() {}"
                            LONCALC_PIE_BY_DEFAULT)
  if(NOT LONCALC_PIE_BY_DEFAULT)
    add_compile_options(-fPIE)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>)
  endif()
  loncalc_add_link_flag(-Wl,-z,relro)
  loncalc_add_link_flag(-Wl,-z,now)
endif()
