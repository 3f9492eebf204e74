set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORNA_MINGW_TRIPLET i686-w64-mingw32)
# The shipping program starts no thread: the win32 thread model links no thread library.
set(VORNA_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
