# 64-bit Windows with Debian's mingw-w64 (the POSIX threads flavour, whose
# C++ library has std::thread and std::mutex); the built programs run under
# wine. Debian has no Windows packages of GoogleTest, GMP or libvterm:
# GoogleTest is built from its sources (LONCALC_GTEST_SOURCES) and the tests
# that need one of the other two are left out of this build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
# Every program links statically: no DLL beyond Windows' own is needed to
# run it (the C++ library, libgcc and winpthreads are inside).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# No target .pc files exist: pkg-config must not hand out the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/x86_64-w64-mingw32/lib/pkgconfig)
