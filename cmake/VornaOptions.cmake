# Build options shared by every target of the project (not by third-party code).
add_library(vorna_options INTERFACE)
target_compile_options(vorna_options INTERFACE -Wall -Wextra -Wshadow -Wpedantic)

if(WIN32)
  # Unicode Win32 API throughout, Windows Vista as the oldest system.
  target_compile_definitions(vorna_options INTERFACE
    UNICODE _UNICODE _WIN32_WINNT=0x0600 WINVER=0x0600 NTDDI_VERSION=0x06000000
    WIN32_LEAN_AND_MEAN NOMINMAX)
  # No DLL beside the program but the system's.
  target_link_options(vorna_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()

# Small code: every function and object in a section of its own, unused ones dropped at link.
target_compile_options(vorna_options INTERFACE -ffunction-sections -fdata-sections)
target_link_options(vorna_options INTERFACE -Wl,--gc-sections)

# The shipping file: warnings are errors, including those that catch what goes wrong only in one
# word size (a callback cast to another type or calling convention, format strings); the file
# carries no symbols.
if(VORNA_SHIPPING)
  target_compile_options(vorna_options INTERFACE -Werror -Wcast-function-type -Wformat=2)
  target_link_options(vorna_options INTERFACE -s)
endif()

# The address and undefined-behaviour sanitizers on the project's own code (the linux-sanitize
# preset): a read past the end of a buffer or undefined behaviour ends the test that caused it.
option(VORNA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VORNA_SANITIZE)
  target_compile_options(vorna_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vorna_options INTERFACE -fsanitize=address,undefined)
endif()
