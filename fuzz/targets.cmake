# The fuzz targets, each fuzz/NAME_fuzz.cpp: built by fuzz/CMakeLists.txt for libFuzzer, replayed
# over their seeds by the tests of the Linux build (fuzz/replay.cmake), listed by tools/fuzz.
set(vorna_fuzz_targets ini_round_trip settings_round_trip command_line resolution_split)
