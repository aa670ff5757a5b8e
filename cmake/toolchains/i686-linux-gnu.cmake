# 32-bit x86 Linux (Debian's i386) with Debian's cross compiler. The x86-64
# kernel runs 32-bit programs itself, so the built programs (the generator of
# the power-of-ten factors, the tests) run natively through the i386 loader,
# on the real x87 (which is what the machine back-end must get right there),
# and need no emulator. Target libraries are Debian's i386 multiarch
# packages in /usr/lib/i386-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
