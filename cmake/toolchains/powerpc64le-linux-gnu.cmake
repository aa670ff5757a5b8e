# 64-bit little-endian POWER Linux (Debian's ppc64el) with Debian's cross
# compiler; the built programs run through the user-mode emulator. Target
# libraries are Debian's ppc64el multiarch packages. Its long double is the
# IBM double-double (106 bits, not an IEEE format), so the program runs on
# the software arithmetic.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_C_COMPILER powerpc64le-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/powerpc64le-linux-gnu/pkgconfig:/usr/share/pkgconfig)
