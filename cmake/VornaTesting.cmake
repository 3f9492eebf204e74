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

# TIMEOUT (seconds) is required: a few times the entry's usual time on a loaded machine, so that a
# hang fails about as soon as the run would have ended. On POSIX the program ends itself a little
# earlier (support/posix/time_limit.cpp), taking away its folders and servers, which ctest's kill
# would leave behind.
function(vorna_add_gtest target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    message(FATAL_ERROR "vorna_add_gtest(${target}): give the entry a TIMEOUT that fits it")
  endif()
  add_executable(${target} ${ARG_SOURCES})
  if(NOT WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/posix/time_limit.cpp)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main vorna_options)
  # tests/ for the tests' own headers; src/ for the product's names (support/product_names.h).
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE
    VORNA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VORNA_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${target} COMMAND ${target})
  math(EXPR time_limit "${ARG_TIMEOUT} - (${ARG_TIMEOUT} + 9) / 10")
  set_tests_properties(${target} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "GTEST_OUTPUT=xml:${VORNA_TEST_RESULTS}/${target}.xml;VORNA_TEST_TIME_LIMIT=${time_limit};${ARG_ENVIRONMENT}")
endfunction()
