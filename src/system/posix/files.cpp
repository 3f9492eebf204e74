#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "launch/error.h"
#include "system/files_testing.h"
#include "system/posix/handles.h"

namespace sys {

namespace {

// Link chains longer than this are taken for loops, as the kernel's own limit for a path does.
constexpr int kMaxLinks = 40;

// Everything up to and including the last slash; empty when there is none.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The target of the link at `link` as a path usable from here (a relative target is relative to the
// link's folder); nullopt when it cannot be read.
std::optional<std::string> LinkTarget(const std::string& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (!target.empty() && target.front() != '/') target = FolderOf(link) + target;
  return target;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The refusals of a new file in a folder that say the folder takes none for this user: no right to
// add an entry (EACCES; EPERM from an immutable folder or a security module) and a read-only file
// system (EROFS). They decide where the settings go (launch/settings_place.h): a store refused so
// goes to the player's own file, every other refusal is reported.
bool ClosedFolderError(int code) { return code == EACCES || code == EPERM || code == EROFS; }

// Folders made for the settings are the user's alone, as the XDG base directory rules want of the
// user's configuration folders (the umask may narrow it further, never widen it).
constexpr mode_t kFolderMode = 0700;

// Creates `folder` and its missing parents: 0 when it exists as a folder afterwards, otherwise the
// error of the folder that could not be made (ENOTDIR where a file stands in the way, also where it
// has the folder's own name, which mkdir answers with the less telling EEXIST).
int MakeFolders(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || IsFolder(folder)) return 0;
  if (::mkdir(folder.c_str(), kFolderMode) == 0) return 0;
  if (errno == ENOENT) {
    const std::string parent = FolderOf(folder);
    if (parent.empty()) return ENOENT;
    if (const int error = MakeFolders(parent); error != 0) return error;
    if (::mkdir(folder.c_str(), kFolderMode) == 0) return 0;
  }
  const int error = errno;
  if (error != EEXIST) return error;
  return IsFolder(folder) ? 0 : ENOTDIR;
}

// The file that a store at `path` replaces: a symbolic link at `path` followed to its final target
// (the link stays). Empty for a chain that does not end or a link that cannot be read, with the
// cause in `error`.
std::string LinkedTarget(const std::string& path, int& error) {
  std::string target = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    error = ELOOP;
    if (links == kMaxLinks) return {};
    std::optional<std::string> next = LinkTarget(target);
    error = errno;
    if (!next) return {};
    target = std::move(*next);
  }
}

// Removes the temporary file unless the store has put it in place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

[[noreturn]] void ThrowCreateError(const std::string& path, int code) {
  throw launch::FileCreateError(path, SystemErrorText(code));
}

void Store(const std::string& path, std::string_view bytes, const StoreFaults* faults) {
  const std::string folder = FolderOf(path);
  if (const int error = MakeFolders(folder); error != 0)
    throw launch::CreateDirectoryError(folder, SystemErrorText(error));

  int link_error = 0;
  const std::string target = LinkedTarget(path, link_error);
  if (target.empty()) ThrowCreateError(path, link_error);

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) ThrowCreateError(path, EISDIR);

  // A fixed name, so that one left by a store that was killed is replaced by the next store. It is
  // created before the target is looked at, so that a folder that takes no new file is told apart
  // from a read-only target in a folder that does.
  TemporaryFile temporary(target + ".tmp");
  ::unlink(temporary.Path().c_str());
  UniqueFd fd(::open(temporary.Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) {
    const int code = errno;
    temporary.Keep();  // not ours: creating it failed
    if (ClosedFolderError(code)) throw launch::FileCreateError(path, SystemErrorText(code), true);
    ThrowCreateError(path, code);
  }
  if (exists) {
    // A file without any write bit is read-only to its owner's programs, root's included, as the
    // read-only attribute is on Windows; otherwise the system's own rule decides.
    if ((existing.st_mode & 0222) == 0) ThrowCreateError(path, EACCES);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) ThrowCreateError(path, errno);
    if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) ThrowCreateError(path, errno);
  }

  std::size_t written = 0;
  while (written < bytes.size()) {
    std::size_t chunk = bytes.size() - written;
    if (faults != nullptr && faults->disk_space)
      chunk = *faults->disk_space > written ? std::min(chunk, *faults->disk_space - written) : 0;
    const ssize_t n = chunk == 0 ? 0 : ::write(fd.get(), bytes.data() + written, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw launch::StreamWriteError();
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0 || !fd.Close()) throw launch::StreamWriteError();

  if (faults != nullptr && faults->before_replace) faults->before_replace();
  if (::rename(temporary.Path().c_str(), target.c_str()) != 0) ThrowCreateError(path, errno);
  temporary.Keep();
}

}  // namespace

bool FolderTakesNewFile(const std::string& path) {
  int link_error = 0;
  const std::string target = LinkedTarget(path, link_error);
  if (target.empty()) return true;  // the store reports the link itself
  const std::string folder = FolderOf(target);
  return ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ||
         !ClosedFolderError(errno);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (!S_ISLNK(st.st_mode)) return true;
  const std::optional<std::string> target = LinkTarget(path);
  return target && ::lstat(target->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  if (!FileExists(path)) return std::nullopt;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw launch::FileOpenError(path, SystemErrorText(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw launch::FileOpenError(path, SystemErrorText(errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void ReplaceFile(const std::string& path, std::string_view bytes) { Store(path, bytes, nullptr); }

void ReplaceFileWithFaults(const std::string& path, std::string_view bytes, const StoreFaults& faults) {
  Store(path, bytes, &faults);
}

std::string SystemErrorText(int code) { return std::strerror(code); }

}  // namespace sys
