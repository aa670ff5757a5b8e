# 64-bit RISC-V Linux with Debian's cross compiler; the built programs run
# through the user-mode emulator. Debian 12 has no riscv64 packages, so
# GoogleTest is built from its sources (LONCALC_GTEST_SOURCES) and the tests
# that need GMP or libvterm are left out of this build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE riscv64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/riscv64-linux-gnu)
# No target .pc files exist: pkg-config must not hand out the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/riscv64-linux-gnu/lib/pkgconfig)
# GCC 12 for riscv64 calls libatomic for one- and two-byte atomics.
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-latomic")
