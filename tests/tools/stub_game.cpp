// The stub game: a stand-in for the game that records what it received and ends. Tests copy it
// into a launcher folder under the game's file name. Its report is described in stub_report.h.
#include "tools/stub_game.h"

#include <chrono>
#include <fstream>

#include "support/wait_until.h"
#include "tools/stub_report.h"

namespace stub {

int WriteReport(const Facts& facts) {
  namespace fs = std::filesystem;
  const fs::path folder = facts.report_folder ? *facts.report_folder : facts.own_path.parent_path();
  // Appended before anything else, so that every start counts, however the run goes on.
  std::ofstream(folder / kStartsName, std::ios::binary | std::ios::app) << "start\n";
  if (facts.wait_file) {
    std::ofstream(folder / kStartedName).close();
    // Bounded, so that a stub whose test failed does not linger.
    test_support::WaitUntil(
        [&] {
          std::error_code error;
          return fs::exists(*facts.wait_file, error);
        },
        std::chrono::minutes(2));
  }
  std::string text = "report 1\n";
  for (const auto& [key, value] : facts.lines) text += key + ' ' + Escape(value) + '\n';
  text += "end\n";
  const fs::path part = folder / (std::string(kReportName) + ".part");
  {
    std::ofstream out(part, std::ios::binary);
    out << text;
    if (!out.flush()) return 1;
  }
  std::error_code error;
  fs::rename(part, folder / kReportName, error);
  return error ? 1 : 0;
}

}  // namespace stub
