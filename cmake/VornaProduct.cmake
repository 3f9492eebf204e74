# The product's names for the build, read from src/launch/product.h so that a launcher for another
# game names itself in one place: VORNA_GAME_FILE_NAME (the game beside the launcher, the demo
# game's file name), VORNA_WINDOW_TITLE (the program's name, also the description that Windows shows
# of a signed launcher.exe) and VORNA_DESKTOP_NAME (the Linux program's command, folder, menu entry
# and icon).
set(vorna_product_header ${PROJECT_SOURCE_DIR}/src/launch/product.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vorna_product_header})

function(vorna_product_name constant variable)
  file(STRINGS ${vorna_product_header} lines REGEX "${constant} = \"[^\"]+\"")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${vorna_product_header}: expected one line `${constant} = \"...\"`")
  endif()
  string(REGEX REPLACE ".*${constant} = \"([^\"]+)\".*" "\\1" value "${lines}")
  set(${variable} ${value} PARENT_SCOPE)
endfunction()

vorna_product_name(kGameFileName VORNA_GAME_FILE_NAME)
vorna_product_name(kWindowTitle VORNA_WINDOW_TITLE)
vorna_product_name(kDesktopName VORNA_DESKTOP_NAME)
