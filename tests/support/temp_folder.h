// A fresh folder for one test and byte-exact file access in it, portable through std::filesystem.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/leftovers.h"
#include "support/wait_until.h"

namespace test_support {

inline std::filesystem::path FsPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The system's own path separator ("\" on Windows), as the launcher's paths carry it.
inline const std::string kSep(1, static_cast<char>(std::filesystem::path::preferred_separator));

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Waits until `path` exists and opens for reading, and answers its bytes; nothing when it did not
// within `limit`. Checking only that the file exists is not enough: just after a file is renamed into
// place, Windows may refuse to open it for a moment while the renaming process still holds it.
inline std::optional<std::string> WaitForBytes(const std::filesystem::path& path,
                                               std::chrono::milliseconds limit = std::chrono::minutes(1)) {
  std::optional<std::string> bytes;
  WaitUntil(
      [&] {
        std::ifstream in{path, std::ios::binary};
        if (!in) return false;
        std::ostringstream read;
        read << in.rdbuf();
        bytes = read.str();
        return true;
      },
      limit);
  return bytes;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool IsReadOnly(const std::string& path) {
  using std::filesystem::perms;
  return (std::filesystem::status(FsPath(path)).permissions() & perms::owner_write) == perms::none;
}

// No write bit on POSIX, the read-only attribute on Windows.
inline void SetReadOnly(const std::string& path, bool read_only) {
  using std::filesystem::perms;
  std::filesystem::permissions(
      FsPath(path), perms::owner_write | perms::group_write | perms::others_write,
      read_only ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

// The names in `folder`, sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder)))
    names.push_back(Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Created empty in the system's temporary folder with a non-ASCII character in its name, so that
// every path a test uses goes through the UTF-8 conversions; removed with its content, read-only
// files and closed folders included, when destroyed.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    std::ostringstream name;
    name << "vorna-\xC3\xA4-" << std::hex << random() << random();
    path_ = Utf8(std::filesystem::temp_directory_path() / test_support::FsPath(name.str()));
    std::filesystem::create_directories(test_support::FsPath(path_));
    leftover_ = Leftovers::AddFolder(test_support::FsPath(path_));
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    RemoveFolder(test_support::FsPath(path_));
    Leftovers::Remove(leftover_);
  }

  // Without a final separator.
  const std::string& Path() const { return path_; }
  std::filesystem::path FsPath() const { return test_support::FsPath(path_); }

  // `relative` (names joined by kSep) inside the folder.
  std::string operator/(std::string_view relative) const { return path_ + kSep + std::string(relative); }

 private:
  std::string path_;
  Leftovers::Id leftover_ = 0;
};

}  // namespace test_support
