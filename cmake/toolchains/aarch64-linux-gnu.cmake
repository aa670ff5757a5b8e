# 64-bit ARM Linux with Debian's cross compiler; the built programs (the
# generator of the power-of-ten factors, the tests) run through the user-mode
# emulator. Target libraries are Debian's arm64 multiarch packages, found by
# the compiler in /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The programs run on the arm64 multiarch C library (/lib/aarch64-linux-gnu),
# which the target's test libraries need anyway. No `-L /usr/aarch64-linux-gnu`:
# the cross C library there is a different build, and its loader with the
# multiarch libc found through /etc/ld.so.cache hangs in the first
# pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# pkg-config answers for the target's libraries, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
