# Cross compilation for Windows with Debian's MinGW-w64. The including toolchain file sets
# VORNA_MINGW_TRIPLET. Programs that the build runs (tests) run under wine through cmake/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
# VORNA_MINGW_THREADS: posix (std::thread, for test programs) or win32 (no thread library linked).
if(NOT VORNA_MINGW_THREADS)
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
