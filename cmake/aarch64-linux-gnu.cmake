# Cross-compiling for 64-bit ARM Linux (the Raspberry Pi 4 and 5) with Debian's cross compiler and
# the arm64 libraries installed beside the build machine's (multiarch). ctest runs the arm64
# programs under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TREVASC_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TREVASC_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TREVASC_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TREVASC_CROSS_TRIPLET})

# Programs (moc, rcc, rsvg-convert) from the build machine; libraries, headers and CMake packages
# from the target's multiarch folders under /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${TREVASC_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TREVASC_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# Without -L: the loader and libc come from the multiarch folders, as on the Pi. (With
# -L /usr/aarch64-linux-gnu the cross toolchain's loader meets the multiarch libc, and the
# program hangs on its X connection.)
find_program(TREVASC_QEMU qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TREVASC_QEMU})
