// The stub game's two halves: each platform's entry point gathers what the program received
// (posix/, win32/), the shared part waits when asked and writes the report (stub_report.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stub {

struct Facts {
  std::filesystem::path own_path;
  std::optional<std::filesystem::path> wait_file;
  // Where the report and the starts file go; beside own_path when there is none.
  std::optional<std::filesystem::path> report_folder;
  std::vector<std::pair<std::string, std::string>> lines;  // key and raw value, in report order
};

// Waits for facts.wait_file when there is one, then writes the report beside own_path (or in
// facts.report_folder). Answers the
// exit code.
int WriteReport(const Facts& facts);

}  // namespace stub
