#include "system/process.h"

#include <windows.h>

#include "system/files.h"
#include "system/message_inserts.h"
#include "system/win32/utf16.h"

namespace sys {

namespace {

// Closes the process handle and then the thread handle of a start, whatever happened.
class StartedHandles {
 public:
  explicit StartedHandles(PROCESS_INFORMATION& info) : info_(info) {}
  StartedHandles(const StartedHandles&) = delete;
  StartedHandles& operator=(const StartedHandles&) = delete;
  ~StartedHandles() {
    if (info_.hProcess) CloseHandle(info_.hProcess);
    if (info_.hThread) CloseHandle(info_.hThread);
  }

 private:
  PROCESS_INFORMATION& info_;
};

}  // namespace

bool StartProcess(const std::string& path, const std::string& command, std::string& error_text) {
  const std::wstring application = ToUtf16(path);
  // CreateProcessW may write into its command line, so it gets a copy of its own.
  std::wstring command_copy = ToUtf16(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const StartedHandles handles(info);
  const BOOL created =
      CreateProcessW(application.c_str(), command_copy.data(), nullptr, nullptr, FALSE,
                     NORMAL_PRIORITY_CLASS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &info);
  if (created) return true;
  // The system's texts for a refused start name the program as an insert ("%1 is not a valid Win32
  // application."): SystemErrorText leaves inserts alone, and the program is the only one there is.
  error_text = FillMessageInserts(SystemErrorText(static_cast<int>(GetLastError())), {path});
  return false;
}

}  // namespace sys
