#include "system/support.h"

#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace test {

TempFolder::TempFolder() : path_(fs::temp_directory_path() / UniqueName("vorna-test-")) {
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string UniqueName(const std::string& prefix) {
  static std::mt19937_64 generator{std::random_device{}()};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return prefix + std::to_string(generator() ^ static_cast<unsigned long long>(now));
}

namespace {

fs::path Absolute(const char* path) { return fs::absolute(fs::path(path)); }

// Taken when the test program starts, in its own current folder.
const fs::path stub_game_path = Absolute(VORNA_STUB_GAME);
const fs::path service_helper_path = Absolute(VORNA_SERVICE_HELPER);

template <typename Condition>
bool WaitUntil(Condition condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

const fs::path& StubGamePath() { return stub_game_path; }
const fs::path& ServiceHelperPath() { return service_helper_path; }

bool WaitForFile(const fs::path& path) {
  return WaitUntil([&] {
    std::error_code error;
    return fs::exists(path, error);
  });
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitUntilGone(long pid) {
  return WaitUntil([pid] { return ProcessGone(pid); });
}

}  // namespace test
