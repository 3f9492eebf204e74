# Run by cpack, twice (cmake/VornaReproducible.cmake lists it in CPACK_PRE_BUILD_SCRIPTS and
# CPACK_POST_BUILD_SCRIPTS): the packages carry the build's fixed point and nothing of who packed
# them where.
if(NOT DEFINED CPACK_PACKAGE_FILES)
  # Before packing, the files installed in cpack's staging folder: its archive writer (a .deb's too)
  # dates every entry SOURCE_DATE_EPOCH when its environment holds it, instead of when the file was
  # built or installed.
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_VORNA_SOURCE_DATE_EPOCH}")
  # The xz that cpack writes is written again below, by one thread: its own may take every core.
  set(CPACK_ARCHIVE_THREADS 0)
  return()
endif()

# After packing: the archive generators of this CMake give the entries the packer's user and group
# and the staging folder's order; cmake/normalize-archive rewrites the archives with root as owner,
# sorted. The Debian package is left as cpack made it: its generator already writes the ar members
# and the entries of control.tar and data.tar sorted, owned by root, dated SOURCE_DATE_EPOCH, in a
# gzip without a name or a time (tools/check_reproducible compares it all the same).
set(archives)
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(file MATCHES "\\.(tar\\.gz|tgz|tar\\.xz|txz|zip)$")
    list(APPEND archives "${file}")
  endif()
endforeach()
if(archives)
  find_program(vorna_python3 python3 REQUIRED)
  execute_process(COMMAND ${vorna_python3} ${CPACK_VORNA_NORMALIZE_ARCHIVE} ${CPACK_VORNA_SOURCE_DATE_EPOCH}
                          ${archives}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake/normalize-archive failed on ${archives}")
  endif()
endif()
