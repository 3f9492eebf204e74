/*
 * Gives the system tests unique names, the helper programs' absolute paths, whole-file reads and
 * bounded waits. Both waits hand a condition and the same two-minute limit to WaitUntil and return
 * its answer.
 */
#include "system/support.h"

#include <fstream>
#include <iterator>
#include <random>

#include "support/wait_until.h"

namespace test {

std::string UniqueName(const std::string& prefix) {
  // Seeded once per process; later calls continue the same sequence, with the clock mixed in by
  // XOR.
  static std::mt19937_64 generator{std::random_device{}()};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return prefix + std::to_string(generator() ^ static_cast<unsigned long long>(now));
}

namespace {

fs::path Absolute(const char* path) { return fs::absolute(fs::path(path)); }

// Taken when the test program starts, in its own current folder.
const fs::path stub_game_path = Absolute(VORNA_STUB_GAME);
const fs::path service_helper_path = Absolute(VORNA_SERVICE_HELPER);

constexpr std::chrono::minutes kPatience(2);

}  // namespace

const fs::path& StubGamePath() { return stub_game_path; }
const fs::path& ServiceHelperPath() { return service_helper_path; }

bool WaitForFile(const fs::path& path) {
  return test_support::WaitUntil(
      [&] {
        // With an error code passed, a failed lookup counts as "not there yet" instead of throwing
        // out of the wait.
        std::error_code error;
        return fs::exists(path, error);
      },
      kPatience);
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitUntilGone(long pid) {
  return test_support::WaitUntil([pid] { return ProcessGone(pid); }, kPatience);
}

}  // namespace test
