/*
 * Collects what this process was given at its start as pairs of key and raw value in stub::Facts,
 * then leaves the waiting, escaping and writing to stub::WriteReport, whose answer becomes the
 * exit code. Pairs are appended in the order in which the report lists them, so a new fact has to
 * be added at its place. Settings for the stub itself come from environment variables, and an
 * empty one counts as not set.
 */
#include <windows.h>
// After windows.h.
#include <winternl.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "system/win32/utf16.h"
#include "tools/stub_game.h"
#include "tools/stub_report.h"

namespace {

std::wstring Variable(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  // GetEnvironmentVariableW answers the length without the terminator, 0 for a variable that is
  // not set, and the size it needs when the buffer is too small; the last two both become an empty
  // string.
  value.resize(length < value.size() ? length : 0);
  return value;
}

// Ctrl+C is off in a process started as the root of a new process group; the process parameters
// keep that as bit 0 of their console flags, the field after the console handle.
bool StartedAsNewGroup() {
  PROCESS_BASIC_INFORMATION basic{};
  // A failed query answers false, so the report then says "no".
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic,
                                nullptr) != 0)
    return false;
  const auto* parameters = reinterpret_cast<const std::uint8_t*>(basic.PebBaseAddress->ProcessParameters);
  ULONG console_flags = 0;
  // The offset is 16 + 8 = 24 in a 64-bit build and 16 + 4 = 20 in a 32-bit one.
  std::memcpy(&console_flags, parameters + 16 + sizeof(void*), sizeof console_flags);
  return (console_flags & 1) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  stub::Facts facts;
  facts.lines.emplace_back("commandline", sys::FromUtf16(GetCommandLineW()));
  for (int i = 0; i < argc; ++i) facts.lines.emplace_back("argv", sys::FromUtf16(argv[i]));
  std::wstring cwd(32768, L'\0');
  // The length answered leaves out the terminator; a failure answers 0 and gives an empty cwd.
  cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));
  facts.lines.emplace_back("cwd", sys::FromUtf16(cwd));
  facts.lines.emplace_back("pid", std::to_string(GetCurrentProcessId()));
  facts.lines.emplace_back("newgroup", StartedAsNewGroup() ? "yes" : "no");
  const std::wstring handle_text = Variable(L"VORNA_STUB_HANDLE");
  if (!handle_text.empty()) {
    const unsigned long long value = std::stoull(handle_text);
    DWORD flags = 0;
    // The call fails for a value that is not an open handle in this process, which is the answer
    // wanted.
    const bool open =
        GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value)), &flags);
    facts.lines.emplace_back("handle", std::to_string(value) + (open ? " open" : " closed"));
  }
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // Each variable ends with a zero; an empty one ends the block.
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1)
      facts.lines.emplace_back("env", sys::FromUtf16(entry));
    FreeEnvironmentStringsW(block);
  }

  std::wstring own(32768, L'\0');
  own.resize(GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
  facts.own_path = std::filesystem::path(own);
  const std::wstring wait = Variable(L"VORNA_STUB_WAIT");
  if (!wait.empty()) facts.wait_file = std::filesystem::path(wait);
  const std::wstring report_folder = Variable(L"VORNA_STUB_REPORT_FOLDER");
  if (!report_folder.empty()) facts.report_folder = std::filesystem::path(report_folder);
  return stub::WriteReport(facts);
}
