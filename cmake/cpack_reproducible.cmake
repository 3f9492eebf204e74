# Run by cpack (CPACK_PRE_BUILD_SCRIPTS, cmake/VornaReproducible.cmake) once the files to pack are
# installed in its staging folder and before it packs them. CPack's archive writer takes every
# entry's time from SOURCE_DATE_EPOCH when its environment holds it: set here for the rest of the
# cpack run, the packages carry the build's fixed point instead of the times the files were built
# or installed at, whatever the builder's shell holds.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_VORNA_SOURCE_DATE_EPOCH}")
