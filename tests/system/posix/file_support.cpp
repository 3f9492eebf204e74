/*
 * Supplies the POSIX error codes and symbolic link calls that the file service tests rely on.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/file_support.h"

namespace test_support {

const int kReadOnlyError = EACCES;
const int kFileInTheWayError = ENOTDIR;

std::string MakeSymlink(const std::string& target, const std::string& link, bool /*to_folder*/) {
  if (::symlink(target.c_str(), link.c_str()) != 0) return std::string("symlink: ") + std::strerror(errno);
  return {};
}

bool IsSymlink(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, so a dangling link counts too.
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace test_support
