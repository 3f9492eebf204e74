#include "system/process.h"

#include <windows.h>

#include "system/files.h"
#include "system/message_inserts.h"
#include "system/win32/handles.h"
#include "system/win32/utf16.h"

namespace sys {

bool StartProcess(const std::string& path, const std::string& command, std::string& error_text) {
  const std::wstring application = ToUtf16(path);
  // CreateProcessW may write into its command line, so it gets a copy of its own.
  std::wstring command_copy = ToUtf16(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const BOOL created =
      CreateProcessW(application.c_str(), command_copy.data(), nullptr, nullptr, FALSE,
                     NORMAL_PRIORITY_CLASS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &info);
  // Closed as this returns, the process's before its thread's: the launcher never waits for the game.
  const UniqueKernelHandle thread(info.hThread);
  const UniqueKernelHandle process(info.hProcess);
  if (created) return true;
  // The system's texts for a refused start name the program as an insert ("%1 is not a valid Win32
  // application."): SystemErrorText leaves inserts alone, and the program is the only one there is.
  error_text = FillMessageInserts(SystemErrorText(static_cast<int>(GetLastError())), {path});
  return false;
}

}  // namespace sys
