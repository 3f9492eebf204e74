// The launcher's command line on POSIX: its argv joined by the Windows C-runtime quoting, the
// pass-through tail taken by GetCmdLineTail, and the game's argv split from the assembled command.
//
// The input is an argv: its parts between NUL bytes (a POSIX argument holds no NUL), the first the
// program. Invariants held for every input:
// 1. The tail of the joined line splits into the arguments after the program, exactly.
// 2. The game started by the assembled command line (the game path in the launcher's folder, the
//    parameters of the designed defaults, one blank, the tail) gets the game path, the parameters'
//    words and then the launcher's arguments, exactly.
// 3. Read as one raw command line, the input's tail is the input's end and shorter than the input;
//    each word that SplitArguments finds in it, quoted by QuoteArgument, splits back into that word
//    alone, and all of them quoted and joined by blanks split back into the same words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "launch/arguments.h"
#include "launch/command_line.h"
#include "launch/locations.h"
#include "launch/product.h"

namespace {

std::vector<std::string> PartsBetweenNuls(std::string_view bytes) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string_view::npos; start = nul + 1)
    parts.emplace_back(bytes.substr(start, nul - start));
  parts.emplace_back(bytes.substr(start));
  return parts;
}

// RunParams of the designed defaults: 1920x1080, 60fps, english, VSync on.
constexpr std::string_view kRunParams = " -width 1920 -height 1080 -60fps -language english -vsync";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Check;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> argv = PartsBetweenNuls(bytes);
  const std::vector<std::string> arguments(argv.begin() + 1, argv.end());
  const std::string line = launch::JoinCommandLine(argv);
  const std::string tail = launch::GetCmdLineTail(line);
  Check(launch::SplitArguments(tail) == arguments, "the tail of a joined argv splits into its arguments");

  const std::string exe_dir = launch::FolderPart(argv.front());
  const std::string game = exe_dir + std::string(launch::kGameFileName);
  std::vector<std::string> expected{game};
  for (std::string& word : launch::SplitArguments(kRunParams)) expected.push_back(std::move(word));
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  Check(launch::ProgramArguments(game, launch::AssembleCommandLine(exe_dir, kRunParams, tail)) == expected,
        "the game gets the parameters and then the launcher's arguments unchanged");

  const std::string raw_tail = launch::GetCmdLineTail(bytes);
  Check(raw_tail.size() < bytes.size() || raw_tail.empty(), "a tail is shorter than its line");
  Check(bytes.ends_with(raw_tail), "a tail is the end of its line");
  const std::vector<std::string> words = launch::SplitArguments(bytes);
  std::string requoted;
  for (const std::string& word : words) {
    const std::string quoted = launch::QuoteArgument(word);
    Check(launch::SplitArguments(quoted) == std::vector<std::string>{word},
          "a quoted word splits back alone");
    requoted += quoted + ' ';
  }
  Check(launch::SplitArguments(requoted) == words, "quoted words joined by blanks split back");
  return 0;
}
