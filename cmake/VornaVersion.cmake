# The program's version, written once: project(... VERSION) in CMakeLists.txt. The Windows version
# record and the manifest's identity (src/ui/win32, through configure_file) and the packages' names
# (CPack's CPACK_PACKAGE_VERSION, which follows the project's version) take it from there.
#
# Windows writes a version as four numbers of 0 to 65535; the parts a shorter version leaves out
# are 0 (VERSION 2.1 gives 2.1.0.0).
#   VORNA_FILE_VERSION         2.1.0.0, the version record's strings and the manifest's version
#   VORNA_FILE_VERSION_COMMAS  2,1,0,0, the version record's FILEVERSION and PRODUCTVERSION
set(vorna_version_parts)
foreach(part MAJOR MINOR PATCH TWEAK)
  set(value "${PROJECT_VERSION_${part}}")
  if(value STREQUAL "")
    set(value 0)
  endif()
  if(NOT value MATCHES "^[0-9]+$" OR value GREATER 65535)
    message(FATAL_ERROR "project(VERSION ${PROJECT_VERSION}): a Windows version part is a number "
                        "of 0 to 65535, not '${value}'")
  endif()
  # Without leading zeros, which the version record's numbers would drop but its strings keep.
  math(EXPR value "${value}")
  list(APPEND vorna_version_parts ${value})
endforeach()
list(JOIN vorna_version_parts "." VORNA_FILE_VERSION)
list(JOIN vorna_version_parts "," VORNA_FILE_VERSION_COMMAS)
