# 64-bit big-endian IBM Z Linux (Debian's s390x) with Debian's cross
# compiler; the built programs run through the user-mode emulator on the
# cross compiler's own C library. Debian 12's security archive has no s390x,
# so its multiarch C library cannot stand beside the build machine's updated
# one, and no s390x library packages can be installed: GoogleTest is built
# from its sources (LONCALC_GTEST_SOURCES), and the tests that need GMP or
# libvterm are left out of this build. Its long double is the IEEE quad, so
# the program runs on the software arithmetic.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
# No target .pc files exist: pkg-config must not hand out the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/s390x-linux-gnu/lib/pkgconfig)
