# Install step of the tarball (component carried_qt, after the program's own files): puts the Qt 6
# the window needs beside the installed program, so that it comes up on a desktop without Qt and
# loads nothing of a Qt the desktop has.
#
# - The plugins the window uses (below) are copied into plugins/ with their folders.
# - Every library the module and those plugins need, found by following their needs from the build
#   machine's libraries, is copied beside the module, except those the tarball takes from the
#   system (cmake/system_libraries.txt, each with its reason): what Qt pulls in changes with the Qt
#   built against, so what is carried is never written by hand; what is not carried is.
# - Run paths (RUNPATH, which a library's own needs follow, unlike a DT_RPATH that Qt's plugin
#   loader treats differently): `$ORIGIN` on the module and on every carried library, each finding
#   the next beside itself; `$ORIGIN/../..` on each plugin.
# - qt.conf beside the launcher (Qt reads it from the application's folder) points Qt's plugin
#   folder at the carried plugins: without it the carried QtCore looks in the folder it was built
#   for, and takes the system's plugins where the system has a Qt.
# - The Debian copyright file of each package a carried file comes from, and the licences they
#   refer to, go to share/doc/<name>/carried/.
#
# Expects VORNA_PROGRAM_DIR, VORNA_DOC_DIR (relative to the prefix) and VORNA_QT_PLUGIN_DIR.

# The window's plugins: X11 and Wayland (the xdg-shell shell, its window decorations, the EGL
# buffers of the Wayland platform), the input contexts (compose; IBus where the desktop uses it),
# and the image formats Qt reads its own icons and the program's in.
set(plugins
  platforms/libqxcb.so
  platforms/libqwayland-generic.so
  platforms/libqwayland-egl.so
  wayland-shell-integration/libxdg-shell.so
  wayland-decoration-client/libbradient.so
  wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
  platforminputcontexts/libcomposeplatforminputcontextplugin.so
  platforminputcontexts/libibusplatforminputcontextplugin.so
  imageformats/libqgif.so
  imageformats/libqico.so
  imageformats/libqjpeg.so)

# What the tarball takes from the system: cmake/system_libraries.txt, one file name a line with its
# reason. Matched by the whole name: a need that the list does not name is carried.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/system_libraries.txt" entries REGEX "^[^# \t]")
set(system_libraries)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "[ \t].*" "" name "${entry}")
  string(REGEX REPLACE "([][+.*?^$()|\\])" "\\\\\\1" name "${name}")
  list(APPEND system_libraries "^${name}$")
endforeach()

set(program "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VORNA_PROGRAM_DIR}")
set(module "${program}/libvorna_qt.so")
if(NOT EXISTS "${module}")
  message(FATAL_ERROR "${module} is not installed: the carried Qt goes beside the installed program")
endif()
find_program(patchelf patchelf)
find_program(dpkg_query dpkg-query)
if(NOT patchelf OR NOT dpkg_query)
  message(FATAL_ERROR "the carried Qt needs patchelf and dpkg-query (tools/setup test installs them)")
endif()

function(set_runpath file runpath)
  execute_process(COMMAND "${patchelf}" --set-rpath "${runpath}" "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The Debian package that holds FILE (dpkg knows some files by their path before /usr merged).
function(owning_package file variable)
  file(REAL_PATH "${file}" real)
  string(REGEX REPLACE "^/usr/" "/" unmerged "${real}")
  foreach(candidate IN ITEMS "${file}" "${real}" "${unmerged}")
    execute_process(COMMAND "${dpkg_query}" -S "${candidate}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                    ERROR_QUIET)
    if(NOT failed)
      string(REGEX REPLACE "^([^:,]+).*" "\\1" owner "${owner}")
      set(${variable} "${owner}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no Debian package holds ${file}: its licence cannot be carried")
endfunction()

set(carried_plugins)
set(sources)
foreach(plugin IN LISTS plugins)
  set(source "${VORNA_QT_PLUGIN_DIR}/${plugin}")
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "${source}, a plugin the window needs, is missing (Debian's qt6-wayland has the Wayland ones)")
  endif()
  get_filename_component(folder "${plugin}" DIRECTORY)
  file(MAKE_DIRECTORY "${program}/plugins/${folder}")
  file(COPY_FILE "${source}" "${program}/plugins/${plugin}")
  list(APPEND carried_plugins "${program}/plugins/${plugin}")
  list(APPEND sources "${source}")
endforeach()

file(GET_RUNTIME_DEPENDENCIES
  LIBRARIES "${module}"
  MODULES ${carried_plugins}
  RESOLVED_DEPENDENCIES_VAR libraries
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  PRE_EXCLUDE_REGEXES ${system_libraries})
if(unresolved)
  message(FATAL_ERROR "libraries the window needs that this machine does not have: ${unresolved}")
endif()
foreach(library IN LISTS libraries)
  get_filename_component(name "${library}" NAME)
  file(COPY_FILE "${library}" "${program}/${name}")
  file(CHMOD "${program}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  set_runpath("${program}/${name}" "$ORIGIN")
  list(APPEND sources "${library}")
endforeach()
foreach(plugin IN LISTS carried_plugins)
  file(CHMOD "${plugin}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  set_runpath("${plugin}" "$ORIGIN/../..")
endforeach()
set_runpath("${module}" "$ORIGIN")
file(WRITE "${program}/qt.conf" "[Paths]\nPrefix = .\nPlugins = plugins\n")

# Licences: each package's copyright file once, and the common licences they name.
set(doc "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VORNA_DOC_DIR}/carried")
set(packages)
foreach(source IN LISTS sources)
  owning_package("${source}" package)
  list(APPEND packages "${package}")
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
set(licences)
foreach(package IN LISTS packages)
  set(copyright "/usr/share/doc/${package}/copyright")
  if(NOT EXISTS "${copyright}")
    message(FATAL_ERROR "${copyright} is missing: the licence of what ${package} gives cannot be carried")
  endif()
  file(MAKE_DIRECTORY "${doc}/${package}")
  file(COPY_FILE "${copyright}" "${doc}/${package}/copyright")
  file(STRINGS "${copyright}" named REGEX "/usr/share/common-licenses/[A-Za-z0-9.+-]+")
  foreach(line IN LISTS named)
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]" found "${line}")
    list(APPEND licences ${found})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES licences)
file(MAKE_DIRECTORY "${doc}/common-licenses")
foreach(licence IN LISTS licences)
  if(EXISTS "${licence}")
    get_filename_component(name "${licence}" NAME)
    file(COPY_FILE "${licence}" "${doc}/common-licenses/${name}")
  endif()
endforeach()
list(LENGTH libraries library_count)
list(LENGTH carried_plugins plugin_count)
message(STATUS "Carried Qt: ${library_count} libraries, ${plugin_count} plugins, the licences of ${packages}")

# The oldest system the tarball runs on is the build machine's: the newest versions of the C
# library's and the C++ runtime's symbols that any of its files takes.
find_program(objdump objdump)
if(objdump)
  set(floor_glibc 0)
  set(floor_glibcxx 0)
  file(GLOB carried_files "${program}/*.so*")
  foreach(file IN LISTS carried_files carried_plugins ITEMS "${program}/launcher")
    execute_process(COMMAND "${objdump}" -T "${file}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "GLIBC(XX)?_[0-9][0-9.]*" versions "${symbols}")
    list(REMOVE_DUPLICATES versions)
    foreach(version IN LISTS versions)
      string(REGEX MATCH "^GLIBC(XX)?_" kind "${version}")
      string(REPLACE "${kind}" "" number "${version}")
      if(kind STREQUAL "GLIBC_" AND number VERSION_GREATER floor_glibc)
        set(floor_glibc ${number})
      elseif(kind STREQUAL "GLIBCXX_" AND number VERSION_GREATER floor_glibcxx)
        set(floor_glibcxx ${number})
      endif()
    endforeach()
  endforeach()
  message(STATUS "The tarball runs on systems with glibc ${floor_glibc} and a C++ runtime "
                 "with GLIBCXX_${floor_glibcxx} or newer: those of this build machine")
endif()
