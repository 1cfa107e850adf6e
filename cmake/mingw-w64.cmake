# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread).
# EXPIMP_WINDOWS_PREFIJO names the folder of the Windows libraries (Qt, client library,
# libsodium); only it and the compiler's own folder are searched for libraries and headers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix)
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix)

if(NOT EXPIMP_WINDOWS_PREFIJO AND DEFINED ENV{EXPIMP_WINDOWS_PREFIJO})
  set(EXPIMP_WINDOWS_PREFIJO "$ENV{EXPIMP_WINDOWS_PREFIJO}")
endif()
# Later steps of the same build (try_compile) see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES EXPIMP_WINDOWS_PREFIJO)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${EXPIMP_WINDOWS_PREFIJO})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
