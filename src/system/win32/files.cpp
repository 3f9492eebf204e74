#include "system/files.h"

#include <windows.h>
#include <winioctl.h>
// <windows.h> makes ReplaceFile a macro for ReplaceFileW; the name here is sys::ReplaceFile.
#undef ReplaceFile

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "launch/error.h"
#include "launch/locations.h"
#include "system/files_testing.h"
#include "system/reparse_data.h"
#include "system/win32/handles.h"
#include "system/win32/utf16.h"

namespace sys {

namespace {

// Link chains longer than this are taken for loops.
constexpr int kMaxLinks = 32;

// MAXIMUM_REPARSE_DATA_BUFFER_SIZE: the most any reparse point holds.
constexpr DWORD kReparseBufferSize = 16384;

// Errors of GetFileAttributesW that mean there is no such entry: file, path, drive or network name
// not found, device not ready, bad parameter, name or path.
constexpr DWORD kMissingErrors[] = {ERROR_FILE_NOT_FOUND,    ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE,
                                    ERROR_NOT_READY,         ERROR_BAD_NETPATH,    ERROR_BAD_NET_NAME,
                                    ERROR_INVALID_PARAMETER, ERROR_INVALID_NAME,   ERROR_BAD_PATHNAME};

std::wstring FolderOf(const std::wstring& path) { return ToUtf16(launch::FolderPart(FromUtf16(path))); }

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);
  }
}

// Whether a directory search finds `path` as an entry that is not a folder.
bool SearchFindsFile(const std::wstring& path) {
  WIN32_FIND_DATAW data{};
  const UniqueFind search(
      ::FindFirstFileExW(path.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0));
  if (!search) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// What the reparse point at `path` names, read from its own data without following it; nullopt when
// that cannot be read.
std::optional<ReparseTarget> ReadReparsePoint(const std::wstring& path) {
  const UniqueFile entry(
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry) return std::nullopt;
  std::string buffer(kReparseBufferSize, '\0');
  DWORD size = 0;
  if (!::DeviceIoControl(entry.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(), kReparseBufferSize,
                         &size, nullptr))
    return std::nullopt;
  buffer.resize(size);
  return DecodeReparseData(buffer);
}

// The path that a symbolic link's target stands for: relative targets are taken from the link's
// own folder.
std::wstring SymbolicLinkPath(const std::wstring& link, const ReparseTarget& target) {
  const std::wstring name = ToUtf16(target.target);
  return target.relative ? FullPath(FolderOf(link) + name) : name;
}

// The existence test; `follow` says whether a reparse point is followed (once).
bool Exists(const std::wstring& path, bool follow) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (std::find(std::begin(kMissingErrors), std::end(kMissingErrors), error) != std::end(kMissingErrors))
      return false;
    return SearchFindsFile(path);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || !follow) return true;
  const std::optional<ReparseTarget> reparse = ReadReparsePoint(path);
  if (!reparse) return false;
  std::wstring target;
  switch (reparse->kind) {
    case ReparseKind::SymbolicLink:
      target = SymbolicLinkPath(path, *reparse);
      break;
    case ReparseKind::MountPoint:
      target = ToUtf16(reparse->target);
      break;
    case ReparseKind::OtherLink:
      return false;
    case ReparseKind::NotALink:
      // A compressed, deduplicated or cloud file: no link at all, but the file itself.
      return true;
  }
  return SearchFindsFile(target) && Exists(target, false);
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The refusals of a new file in a folder that say the folder takes none for this user: no right to
// add a file (ERROR_ACCESS_DENIED, once a held name has been waited out) and a write-protected
// medium (ERROR_WRITE_PROTECT). They decide where the settings go (launch/settings_place.h): a
// store refused so goes to the player's own file, every other refusal is reported.
bool ClosedFolderError(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT; }

// Creates `folder` and its missing parents: 0 when it exists as a folder afterwards, otherwise the
// error of the folder that could not be made (ERROR_FILE_EXISTS where a file has its name, which
// CreateDirectoryW answers with the less telling ERROR_ALREADY_EXISTS).
DWORD MakeFolders(std::wstring folder) {
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.empty() || IsFolder(folder)) return 0;
  if (::CreateDirectoryW(folder.c_str(), nullptr)) return 0;
  DWORD error = ::GetLastError();
  if (error == ERROR_PATH_NOT_FOUND) {
    const std::wstring parent = FolderOf(folder);
    if (parent.empty() || parent == folder) return error;
    if (const DWORD parent_error = MakeFolders(parent); parent_error != 0) return parent_error;
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return 0;
    error = ::GetLastError();
  }
  if (error != ERROR_ALREADY_EXISTS) return error;
  return IsFolder(folder) ? 0 : ERROR_FILE_EXISTS;
}

// The file that a store at `path` replaces: a symbolic link at `path` followed to its final target
// (the link stays; other reparse points are the file itself). Empty for a chain that does not end.
std::wstring LinkedTarget(const std::string& path) {
  std::wstring target = ToUtf16(path);
  for (int links = 0;; ++links) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return target;
    const std::optional<ReparseTarget> reparse = ReadReparsePoint(target);
    if (!reparse || reparse->kind != ReparseKind::SymbolicLink) return target;
    if (links == kMaxLinks) return {};
    target = SymbolicLinkPath(target, *reparse);
  }
}

// On-access virus scanners, the search indexer and sync clients open a file right after it is
// written, for a few milliseconds up to about a second, often sharing it for reading only. Meanwhile
// the system refuses to write, replace or delete that file, and the refusal goes away by itself. A
// store therefore asks again, with growing pauses, until its patience is spent; a refusal that
// waiting cannot change (the read-only attribute, a folder at the path, no right to write) is
// reported at once.
constexpr ULONGLONG kPatienceMs = 2000;  // for one whole store, all its steps together
constexpr DWORD kFirstPauseMs = 4;
constexpr DWORD kLongestPauseMs = 100;

// Whether `path` refuses `access` only because another program holds it: opened again for the same
// access but sharing everything, it opens, or it is refused for sharing. A file whose delete waits
// for the last handle to close cannot be opened at all, not even for its attributes, while a
// directory search still lists it; the system reports that as access denied too.
bool RefusedByAnotherHandle(const std::wstring& path, DWORD access) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return ::GetLastError() == ERROR_ACCESS_DENIED && SearchFindsFile(path);
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
  const UniqueFile again(::CreateFileW(path.c_str(), access,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return static_cast<bool>(again) || ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// Whether the refusal `error` of `access` to `path` is someone holding the file:
// - ERROR_SHARING_VIOLATION: another handle's sharing mode excludes what this one asks for;
// - ERROR_LOCK_VIOLATION: another process has locked a range of the file;
// - ERROR_ACCESS_DENIED only where RefusedByAnotherHandle shows it comes from a handle: the answer
//   of a move over, or a delete of, a file that is open, and of any open of a file whose delete is
//   pending. The same code also means the read-only attribute, a folder or no right to the file,
//   which stay as they are.
bool HeldByAnother(DWORD error, const std::wstring& path, DWORD access) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return true;
    case ERROR_ACCESS_DENIED:
      return RefusedByAnotherHandle(path, access);
    default:
      return false;
  }
}

// The waiting of one store for the handles of other programs.
class Patience {
 public:
  explicit Patience(const StoreFaults* faults)
      : deadline_(::GetTickCount64() + kPatienceMs), faults_(faults) {}

  // After `error` from an operation that needs `access` to `path`: pauses and answers true when the
  // operation is worth trying again; false when the refusal stays or the patience is spent.
  bool WaitAfter(DWORD error, const std::wstring& path, DWORD access) {
    if (!HeldByAnother(error, path, access)) return false;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline_) return false;
    if (faults_ != nullptr && faults_->pausing) faults_->pausing();
    ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(pause_, deadline_ - now)));
    pause_ = std::min(pause_ * 2, kLongestPauseMs);
    return true;
  }

 private:
  ULONGLONG deadline_;
  const StoreFaults* faults_;
  DWORD pause_ = kFirstPauseMs;
};

// Deletes the file at `path` (none there counts as deleted), waiting while another program holds
// it; 0 or the error of the last attempt.
DWORD DeleteWaiting(const std::wstring& path, Patience& patience) {
  for (;;) {
    if (::DeleteFileW(path.c_str())) return 0;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return 0;
    if (!patience.WaitAfter(error, path, DELETE)) return error;
  }
}

// Deletes the temporary file unless the store has put it in place. One whose delete is still
// refused when the patience is spent stays; the next store deletes it first.
class TemporaryFile {
 public:
  TemporaryFile(std::wstring path, Patience& patience) : path_(std::move(path)), patience_(patience) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) DeleteWaiting(path_, patience_);
  }
  const std::wstring& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::wstring path_;
  Patience& patience_;
};

[[noreturn]] void ThrowCreateError(const std::string& path, DWORD code) {
  throw launch::FileCreateError(path, SystemErrorText(static_cast<int>(code)));
}

void Store(const std::string& path, std::string_view bytes, const StoreFaults* faults) {
  const std::string folder = launch::FolderPart(path);
  if (const DWORD error = MakeFolders(ToUtf16(folder)); error != 0)
    throw launch::CreateDirectoryError(folder, SystemErrorText(static_cast<int>(error)));

  const std::wstring target = LinkedTarget(path);
  if (target.empty()) ThrowCreateError(path, ERROR_CANT_RESOLVE_FILENAME);

  Patience patience(faults);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  const DWORD kept = exists ? attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
                            : 0;

  // A fixed name, so that one left by a store that was killed, or whose delete was refused, is
  // replaced by the next store. It is created first, before the target is looked at.
  TemporaryFile temporary(target + L".tmp", patience);
  DeleteWaiting(temporary.Path(), patience);  // what remains makes the creation fail
  HANDLE created;
  for (;;) {
    created = ::CreateFileW(temporary.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) break;
    const DWORD error = ::GetLastError();
    // Only a name whose delete is pending is worth waiting for.
    if (!patience.WaitAfter(error, temporary.Path(), DELETE)) {
      temporary.Keep();  // not ours: creating it failed
      if (ClosedFolderError(error))
        throw launch::FileCreateError(path, SystemErrorText(static_cast<int>(error)), true);
      ThrowCreateError(path, error);
    }
  }
  UniqueFile file(created);  // closed before the temporary file is deleted

  // The target is looked at only now that the folder has taken the temporary file, so that a
  // read-only or forbidden target is told apart from a folder that takes no new file.
  if (exists) {
    // A folder would refuse as a file the user may not write refuses ("Access denied."), which sends
    // the player looking for a right that is there. The system has no telling text for it on every
    // version; the C run time's is the one POSIX gives too.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      throw launch::FileCreateError(path, std::strerror(EISDIR));
    // The read-only attribute binds every program, an administrator's too; refused before the target
    // is opened, as the system itself refuses it (wine running as root would not).
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) ThrowCreateError(path, ERROR_ACCESS_DENIED);
    // Opened for writing and shared with nobody, the target refuses exactly where writing it in place
    // would: a folder, a file that another program holds open, a file the user may not write.
    for (;;) {
      const UniqueFile probe(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
      if (probe) break;
      const DWORD error = ::GetLastError();
      if (!patience.WaitAfter(error, target, GENERIC_WRITE)) ThrowCreateError(path, error);
    }
  }

  std::size_t written = 0;
  while (written < bytes.size()) {
    std::size_t chunk = std::min<std::size_t>(bytes.size() - written, 1 << 20);
    if (faults != nullptr && faults->disk_space)
      chunk = *faults->disk_space > written ? std::min(chunk, *faults->disk_space - written) : 0;
    DWORD n = 0;
    if (chunk == 0 ||
        !::WriteFile(file.get(), bytes.data() + written, static_cast<DWORD>(chunk), &n, nullptr) || n == 0)
      throw launch::StreamWriteError();
    written += n;
  }
  if (!::FlushFileBuffers(file.get()) || !file.Close()) throw launch::StreamWriteError();

  if (faults != nullptr && faults->before_replace) faults->before_replace();
  // The move is the only change to the target: until it succeeds the target is whole as before.
  while (!::MoveFileExW(temporary.Path().c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    // A held temporary file answers with a sharing violation; a held target with access denied.
    if (!patience.WaitAfter(error, target, DELETE)) ThrowCreateError(path, error);
  }
  temporary.Keep();
}

}  // namespace

bool FolderTakesNewFile(const std::string& path) {
  const std::wstring target = LinkedTarget(path);
  if (target.empty()) return true;  // the store reports the link itself
  // The store's own temporary file, deleted as its handle closes; one left by a killed store makes
  // the creation fail, but a folder that holds it took it.
  const UniqueFile probe(::CreateFileW((target + L".tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return probe || !ClosedFolderError(::GetLastError());
}

bool FileExists(const std::string& path) { return Exists(ToUtf16(path), true); }

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  if (!FileExists(path)) return std::nullopt;
  const std::wstring wide = ToUtf16(path);
  // Another program's hold (the scanner reading the file that the last store wrote) is waited out
  // as a store waits it out; a refusal that stays is reported at once.
  Patience patience(nullptr);
  UniqueFile file;
  for (;;) {
    file.reset(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file) break;
    const DWORD error = ::GetLastError();
    if (!patience.WaitAfter(error, wide, GENERIC_READ))
      throw launch::FileOpenError(path, SystemErrorText(static_cast<int>(error)));
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr))
      throw launch::FileOpenError(path, SystemErrorText(static_cast<int>(::GetLastError())));
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

void ReplaceFile(const std::string& path, std::string_view bytes) { Store(path, bytes, nullptr); }

void ReplaceFileWithFaults(const std::string& path, std::string_view bytes, const StoreFaults& faults) {
  Store(path, bytes, &faults);
}

std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const UniqueLocalMemory owned(text);
  if (n == 0) return "Unknown error " + std::to_string(code);
  std::wstring_view message(text, n);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n')) message.remove_suffix(1);
  return FromUtf16(message);
}

}  // namespace sys
