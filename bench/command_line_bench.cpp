// The game's command line from the nine settings, as each launch request builds it, and the
// argument vector the POSIX launcher starts the game with.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "launch/arguments.h"
#include "launch/command_line.h"
#include "launch/locations.h"
#include "launch/product.h"
#include "launch/settings.h"

namespace {

constexpr std::string_view kExeDir = "/home/player/Games/Vorna Games/";
constexpr std::string_view kLauncherLine = "\"/home/player/Games/Vorna Games/launcher\" -x +connect \"a b\"";

// GetRunParams and the assembly of RunWork: the switches, the resolution split, the parameters and
// the whole command line.
std::string CommandLine(const launch::LaunchSettings& settings, std::string_view cmd_tail) {
  const std::string run_flags =
      launch::BuildRunFlags([&settings](launch::Setting setting) { return settings.Flag(setting); });
  const std::vector<std::string> items = launch::SplitResolution(settings.Text(launch::Setting::Resolution));
  const std::string run_params = launch::BuildRunParams(
      launch::ListItem(items, 0), launch::ListItem(items, 1), settings.Text(launch::Setting::FPS),
      settings.Text(launch::Setting::Language), run_flags);
  return launch::AssembleCommandLine(kExeDir, run_params, cmd_tail);
}

void GetRunParams(benchmark::State& state) {
  const launch::LaunchSettings settings = launch::DesignedDefaults();
  const std::string cmd_tail = launch::GetCmdLineTail(kLauncherLine);
  for (auto _ : state) benchmark::DoNotOptimize(CommandLine(settings, cmd_tail).data());
}
BENCHMARK(GetRunParams);

void GameArgv(benchmark::State& state) {
  const std::string command = CommandLine(launch::DesignedDefaults(), launch::GetCmdLineTail(kLauncherLine));
  const std::string game = std::string(kExeDir) + std::string(launch::kGameFileName);
  for (auto _ : state) benchmark::DoNotOptimize(launch::ProgramArguments(game, command).data());
}
BENCHMARK(GameArgv);

}  // namespace
