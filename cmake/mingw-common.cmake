# Cross compilation for Windows with Debian's MinGW-w64. The including toolchain file sets
# VORNA_MINGW_TRIPLET. Programs that the build runs (tests) run under wine through cmake/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
# The thread model: win32 for the shipping program, whose one thread of its own (the one that loads
# XInput) is the system's CreateThread, so it links no thread library; posix (std::thread) for the
# test programs. Try-compiles read the same switch.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORNA_SHIPPING)
if(VORNA_SHIPPING)
  set(VORNA_MINGW_THREADS win32)
else()
  set(VORNA_MINGW_THREADS posix)
endif()
set(CMAKE_C_COMPILER ${VORNA_MINGW_TRIPLET}-gcc-${VORNA_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${VORNA_MINGW_TRIPLET}-g++-${VORNA_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${VORNA_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VORNA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
