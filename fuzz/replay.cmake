# Each fuzz target replayed over its seeds (fuzz/corpus/NAME and tests/data) as one test of the
# Linux build, with the compiler and flags of that build: the linux-sanitize preset runs them under
# the address and undefined-behaviour sanitizers.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(target ${vorna_fuzz_targets})
  add_executable(fuzz_replay_${target} ${CMAKE_CURRENT_LIST_DIR}/${target}_fuzz.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
  target_link_libraries(fuzz_replay_${target} PRIVATE vorna_launch vorna_options)
  target_include_directories(fuzz_replay_${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  add_test(NAME fuzz_replay_${target} COMMAND fuzz_replay_${target}
           ${CMAKE_CURRENT_LIST_DIR}/corpus/${target} ${PROJECT_SOURCE_DIR}/tests/data)
  set_tests_properties(fuzz_replay_${target} PROPERTIES TIMEOUT 60)
endforeach()
