# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads variant).
# ctest runs the Windows executables under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TREVASC_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TREVASC_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TREVASC_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TREVASC_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TREVASC_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine starts the 64-bit loader for a 64-bit exe.
find_program(TREVASC_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TREVASC_WINE})

# msvcrt's printf rounds and formats long double wrongly; mingw's own stdio does it right.
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
# Every exe, tests included, runs with no DLL beyond the system's (Wine finds no mingw runtime).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
