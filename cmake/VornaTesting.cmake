# Test registration.
#
# Each test executable is one ctest entry: under wine one process start per executable, not per
# test case. GoogleTest writes its own results to test-results/NAME.xml so that tools/test can count
# test cases, not executables.
if(BUILD_TESTING)
  if(WIN32)
    # Debian's source copy; the cross builds compile it with the project's toolchain.
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

set(VORNA_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)

function(vorna_add_gtest target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main vorna_options)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    VORNA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VORNA_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${target} COMMAND ${target})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${target} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "GTEST_OUTPUT=xml:${VORNA_TEST_RESULTS}/${target}.xml;${ARG_ENVIRONMENT}")
endfunction()
