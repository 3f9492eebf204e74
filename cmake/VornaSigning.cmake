# Authenticode signing of the Windows program, optional: configure with -DVORNA_SIGN_PKCS12=FILE (a
# PKCS#12 certificate with its key) and give the file's password when building, either as a file
# named by the environment variable VORNA_SIGN_PASSWORD_FILE (the way a CI secret arrives) or in
# the environment variable VORNA_SIGN_PASSWORD itself. The password reaches the signing step
# (cmake/sign-file) alone: it is in no file of the build folder (the cache, build.ninja), on no
# command line, and in the environment of no compiler, linker or build tool. For the second form,
# `cmake --build` runs the build tool through cmake/build-without-password, which moves the
# password out of the environment into a file that only the signing step reads.
#
# The signature is time-stamped by an RFC 3161 server (VORNA_SIGN_TIMESTAMP_URL, such as the
# certificate's issuer runs), so that Windows still accepts it after the certificate has ended;
# without one it ends with the certificate, and the configure step warns unless the studio says
# `none`. The signature's own time is the build's fixed point (cmake/VornaReproducible.cmake); the
# stamp is the server's time, which makes each signed file differ, in its signature only: without
# it the file is the unsigned file byte for byte, stamp or not. With VORNA_SIGN_TIMESTAMP_CA (the
# server's CA certificates, PEM) each stamp is verified right after signing.
set(VORNA_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 certificate to sign launcher.exe with (empty: unsigned)")
set(VORNA_SIGN_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 time-stamp server for the signature (none: no time stamp, knowingly)")
set(VORNA_SIGN_TIMESTAMP_CA "" CACHE FILEPATH
    "CA certificates (PEM) to verify each time stamp with after signing (empty: not verified)")
set(VORNA_SIGN_PURPOSE individual CACHE STRING
    "The signature's purpose, as the certificate was issued: individual or commercial")
set_property(CACHE VORNA_SIGN_PURPOSE PROPERTY STRINGS individual commercial)
set(VORNA_SIGN_URL "" CACHE STRING
    "The web page that Windows shows with the signed program's description (empty: none)")

# What the signing step asks of osslsigncode: -readpass FILE, -time, -ts, -comm, -n and -i when
# signing, -TSA-CAfile when verifying. 2.5, Debian 12's own, does all of it (tools/check_signing
# passes with it); older versions are not tried. (The password is never given on the standard
# input, `-readpass -`, which 2.9 was the first to read.)
set(vorna_osslsigncode_minimum 2.5)

# The build tool that `cmake --build` runs for this folder: the one found, or, for a signing
# build, the same behind build-without-password (below). The one found is kept, to go back to it.
set(vorna_build_tool_wrapper ${CMAKE_BINARY_DIR}/signing/build-tool)
if(NOT CMAKE_MAKE_PROGRAM STREQUAL vorna_build_tool_wrapper)
  set(VORNA_BUILD_TOOL "${CMAKE_MAKE_PROGRAM}" CACHE INTERNAL "The build tool found, without the signing wrapper")
endif()

if(VORNA_SIGN_PKCS12)
  if(NOT WIN32)
    message(FATAL_ERROR "VORNA_SIGN_PKCS12: only the Windows program is signed")
  endif()
  if(NOT EXISTS "${VORNA_SIGN_PKCS12}")
    message(FATAL_ERROR "VORNA_SIGN_PKCS12: no certificate at ${VORNA_SIGN_PKCS12}")
  endif()
  if(NOT VORNA_SIGN_PURPOSE MATCHES "^(individual|commercial)$")
    message(FATAL_ERROR "VORNA_SIGN_PURPOSE is individual or commercial, not '${VORNA_SIGN_PURPOSE}'")
  endif()
  if(VORNA_SIGN_TIMESTAMP_CA AND NOT EXISTS "${VORNA_SIGN_TIMESTAMP_CA}")
    message(FATAL_ERROR "VORNA_SIGN_TIMESTAMP_CA: no certificates at ${VORNA_SIGN_TIMESTAMP_CA}")
  endif()
  if(VORNA_SIGN_TIMESTAMP_URL STREQUAL "")
    message(WARNING "VORNA_SIGN_TIMESTAMP_URL is empty, so there is no time stamp: the signature ends with "
                    "the certificate, and Windows then shows every file shipped so far as from an "
                    "\"unknown publisher\". Give your certificate issuer's RFC 3161 server "
                    "(-DVORNA_SIGN_TIMESTAMP_URL=http://...), or -DVORNA_SIGN_TIMESTAMP_URL=none to sign "
                    "without one knowingly.")
  elseif(VORNA_SIGN_TIMESTAMP_URL STREQUAL "none" AND VORNA_SIGN_TIMESTAMP_CA)
    message(FATAL_ERROR "VORNA_SIGN_TIMESTAMP_CA is given, but VORNA_SIGN_TIMESTAMP_URL is none: no stamp to verify")
  endif()

  find_program(VORNA_OSSLSIGNCODE osslsigncode REQUIRED)
  execute_process(COMMAND ${VORNA_OSSLSIGNCODE} --version OUTPUT_VARIABLE version_text ERROR_QUIET)
  string(REGEX MATCH "osslsigncode ([0-9]+(\\.[0-9]+)+)" version_line "${version_text}")
  if(NOT version_line OR CMAKE_MATCH_1 VERSION_LESS vorna_osslsigncode_minimum)
    if(version_line)
      set(found "version ${CMAKE_MATCH_1}")
    else()
      set(found "no version it names")
    endif()
    message(FATAL_ERROR "VORNA_SIGN_PKCS12: signing needs osslsigncode ${vorna_osslsigncode_minimum} or later; "
                        "${VORNA_OSSLSIGNCODE} is ${found}. Install a newer one (Debian 12's own will do: "
                        "`apt-get install osslsigncode`, which `tools/setup test` does) or name it with "
                        "-DVORNA_OSSLSIGNCODE=PATH.")
  endif()

  # `cmake --build` runs the build tool that the cache names: this one, which starts the tool found
  # without the password in its environment.
  file(CONFIGURE OUTPUT ${vorna_build_tool_wrapper} @ONLY
       CONTENT "#!/bin/sh\nexec '@PROJECT_SOURCE_DIR@/cmake/build-without-password' '@VORNA_BUILD_TOOL@' \"$@\"\n")
  file(CHMOD ${vorna_build_tool_wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_MAKE_PROGRAM ${vorna_build_tool_wrapper} CACHE FILEPATH "Build tool" FORCE)
elseif(CMAKE_MAKE_PROGRAM STREQUAL vorna_build_tool_wrapper)
  set(CMAKE_MAKE_PROGRAM "${VORNA_BUILD_TOOL}" CACHE FILEPATH "Build tool" FORCE)
endif()

# vorna_sign_after_link(TARGET): with a certificate, TARGET's file is signed right after each link,
# so that everything that takes the file (the tests, `cmake --install`, cpack) takes it signed.
function(vorna_sign_after_link target)
  if(NOT VORNA_SIGN_PKCS12)
    return()
  endif()
  # Another certificate signs again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${VORNA_SIGN_PKCS12}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/sign-file ${VORNA_OSSLSIGNCODE} "$<TARGET_FILE:${target}>"
            "${VORNA_SIGN_PKCS12}" ${VORNA_SOURCE_DATE_EPOCH} "${VORNA_SIGN_TIMESTAMP_URL}"
            "${VORNA_SIGN_TIMESTAMP_CA}" ${VORNA_SIGN_PURPOSE} "${VORNA_WINDOW_TITLE}" "${VORNA_SIGN_URL}"
    COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
