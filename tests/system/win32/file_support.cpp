/*
 * Makes and detects links for the file tests on Windows, and supplies the error codes for its
 * refusals. MakeSymlink returns an empty string on success, otherwise what failed, and confirms
 * its result through IsSymlink.
 */
#include <windows.h>

#include "system/file_support.h"
#include "system/files.h"
#include "system/win32/utf16.h"

namespace test_support {

const int kReadOnlyError = ERROR_ACCESS_DENIED;
const int kFileInTheWayError = ERROR_FILE_EXISTS;

namespace {

// SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE: developer mode lets ordinary users make links.
constexpr DWORD kAllowUnprivileged = 0x2;

}  // namespace

std::string MakeSymlink(const std::string& target, const std::string& link, bool to_folder) {
  const DWORD flags = (to_folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | kAllowUnprivileged;
  if (!::CreateSymbolicLinkW(sys::ToUtf16(link).c_str(), sys::ToUtf16(target).c_str(), flags))
    return "CreateSymbolicLinkW: " + sys::SystemErrorText(static_cast<int>(::GetLastError()));
  // Wine answers success and makes nothing.
  if (!IsSymlink(link)) return "CreateSymbolicLinkW reported success but made no link";
  return {};
}

bool IsSymlink(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(sys::ToUtf16(path).c_str());
  // The failure value has every bit set, the reparse bit included, so without the first check a
  // missing path would pass as a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace test_support
