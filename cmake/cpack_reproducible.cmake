# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the files to pack are installed in its staging folder
# and before it packs them: the archive writer takes every entry's time from SOURCE_DATE_EPOCH when
# its environment holds it, so the packages carry the build's fixed point instead of the times the
# files were built or installed at.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_VORNA_SOURCE_DATE_EPOCH}")
message(STATUS "dbg tmp=${CPACK_TEMPORARY_DIRECTORY} tid=${CPACK_TEMPORARY_INSTALL_DIRECTORY} top=${CPACK_TOPLEVEL_DIRECTORY}")
