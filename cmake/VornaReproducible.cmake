# Reproducible files: the same commit built in any folder on the same toolchain gives the same bytes
# (tools/check_reproducible compares two such builds).
#
# What would differ otherwise, and what fixes it:
# - the time stamp that the linker writes into a Windows file's header: the source's fixed point
#   below instead of the clock;
# - the build's absolute paths, which the compiler writes into the debugging information (and so
#   into the Linux files' build id, computed over it), into __FILE__, and which the link-time
#   optimiser passes on: mapped to paths relative to the source folder;
# - the packages' file times, owners and order (cpack_reproducible.cmake, run by cpack, and
#   normalize-archive).
#
# The fixed point, VORNA_SOURCE_DATE_EPOCH (seconds since 1970, UTC), is the first of:
# 1. SOURCE_DATE_EPOCH from the environment at configure time, the builders' convention for it;
# 2. the date of the commit that the source folder has checked out (git);
# 3. without git (a tarball of the source): the time of the top CMakeLists.txt, which `git archive`
#    sets to the commit's date and an unpacked tarball keeps.
# The win64 build hands its value to the shipping sub-build (-DVORNA_SOURCE_DATE_EPOCH), so that
# both of its launchers share it.
if(NOT DEFINED VORNA_SOURCE_DATE_EPOCH)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(VORNA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    set(vorna_epoch_source "SOURCE_DATE_EPOCH")
  else()
    find_package(Git QUIET)
    if(Git_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE vorna_commit_date OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE vorna_git_result ERROR_QUIET)
      # A new commit or checkout moves HEAD's log: configure again for the new date.
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path HEAD
                              --git-path logs/HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE vorna_head_files OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      string(REPLACE "\n" ";" vorna_head_files "${vorna_head_files}")
      foreach(file IN LISTS vorna_head_files)
        if(EXISTS "${file}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
        endif()
      endforeach()
    endif()
    if(Git_FOUND AND vorna_git_result EQUAL 0 AND vorna_commit_date MATCHES "^[0-9]+$")
      set(VORNA_SOURCE_DATE_EPOCH "${vorna_commit_date}")
      set(vorna_epoch_source "the commit's date")
    else()
      file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt VORNA_SOURCE_DATE_EPOCH "%s" UTC)
      set(vorna_epoch_source "the time of CMakeLists.txt (no git checkout)")
    endif()
  endif()
  message(STATUS "Fixed point of the build's files: ${VORNA_SOURCE_DATE_EPOCH}, ${vorna_epoch_source}")
endif()
if(NOT VORNA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not '${VORNA_SOURCE_DATE_EPOCH}'")
endif()

# The Windows linker (GNU ld for PE) takes the header's time stamp from SOURCE_DATE_EPOCH when it is
# set in its environment; the launcher sets it for every link, whatever the builder's shell holds.
if(WIN32)
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VORNA_SOURCE_DATE_EPOCH})
  endforeach()
endif()

# Paths: the source folder becomes ".", so that a file is named as it is in the repository; a build
# folder outside the source folder becomes "build". The link repeats the maps, since the link-time
# optimiser compiles again (and writes its own debugging information) from what the objects carry.
set(vorna_prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE vorna_build_inside)
if(NOT vorna_build_inside)
  list(APPEND vorna_prefix_maps -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
foreach(map IN LISTS vorna_prefix_maps)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:${map}>)  # not windres's
  add_link_options(${map})
endforeach()

# Packages: the archives' entries dated the fixed point, owned by root and sorted
# (cpack_reproducible.cmake, before and after cpack packs).
set(CPACK_VORNA_SOURCE_DATE_EPOCH ${VORNA_SOURCE_DATE_EPOCH})
set(CPACK_VORNA_NORMALIZE_ARCHIVE ${CMAKE_CURRENT_LIST_DIR}/normalize-archive)
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_reproducible.cmake)
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_reproducible.cmake)
