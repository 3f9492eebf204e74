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

# The studio's names in the version record, beside the version: CompanyName and LegalCopyright
# (Properties > Details shows them). Empty, the record has no such entry at all. A value may hold
# any character; the resource script is read as UTF-8 (launcher.rc.in).
set(VORNA_COMPANY_NAME "" CACHE STRING "The version record's CompanyName (empty: none)")
set(VORNA_LEGAL_COPYRIGHT "" CACHE STRING "The version record's LegalCopyright (empty: none)")

# vorna_configure_resources(FOLDER COMPANY_NAME TEXT LEGAL_COPYRIGHT TEXT): launcher.rc and
# launcher.manifest made in FOLDER from src/ui/win32's templates, with the project's version and
# the studio's names given.
function(vorna_configure_resources folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPANY_NAME;LEGAL_COPYRIGHT" "")
  set(values)
  foreach(field CompanyName LegalCopyright)
    if(field STREQUAL "CompanyName")
      set(text "${arg_COMPANY_NAME}")
    else()
      set(text "${arg_LEGAL_COPYRIGHT}")
    endif()
    if(NOT text STREQUAL "")
      # A resource script's string: a backslash escapes, a quote is doubled.
      string(REPLACE "\\" "\\\\" text "${text}")
      string(REPLACE "\"" "\"\"" text "${text}")
      list(APPEND values "      VALUE \"${field}\", \"${text}\"")
    endif()
  endforeach()
  list(JOIN values "\n" VORNA_STUDIO_VALUES)
  set(templates ${PROJECT_SOURCE_DIR}/src/ui/win32)
  configure_file(${templates}/launcher.rc.in ${folder}/launcher.rc @ONLY)
  configure_file(${templates}/launcher.manifest.in ${folder}/launcher.manifest @ONLY)
endfunction()
