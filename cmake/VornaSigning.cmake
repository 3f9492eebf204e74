# Authenticode signing of the Windows program, optional: configure with -DVORNA_SIGN_PKCS12=FILE (a
# PKCS#12 certificate with its key) and give the file's password in the environment variable
# VORNA_SIGN_PASSWORD when building. The password is read by cmake/sign-file from its environment
# and handed to osslsigncode on its standard input, so that it is in no file of the build folder
# (the cache, build.ninja) and on no command line the build prints or records.
#
# Without a time-stamp server the signature carries the build's fixed point as its signing time, so
# the signed file is reproducible too; with one (VORNA_SIGN_TIMESTAMP_URL, RFC 3161) the signature
# stays valid after the certificate expires, and the server's time makes each signed file differ.
set(VORNA_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 certificate to sign launcher.exe with (empty: unsigned)")
set(VORNA_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server for the signature (empty: none)")

if(VORNA_SIGN_PKCS12)
  if(NOT WIN32)
    message(FATAL_ERROR "VORNA_SIGN_PKCS12: only the Windows program is signed")
  endif()
  if(NOT EXISTS "${VORNA_SIGN_PKCS12}")
    message(FATAL_ERROR "VORNA_SIGN_PKCS12: no certificate at ${VORNA_SIGN_PKCS12}")
  endif()
  find_program(VORNA_OSSLSIGNCODE osslsigncode REQUIRED)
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
    COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
