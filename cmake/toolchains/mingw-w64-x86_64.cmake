# Windows programs from Debian's mingw-w64 cross compilers. The -posix variants: the
# default win32-thread variant has no std::mutex, which googletest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(delvoka_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${delvoka_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${delvoka_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${delvoka_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${delvoka_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each program one .exe that needs nothing but Windows itself: the C and C++ runtimes
# and the thread library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
