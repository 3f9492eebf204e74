#include "system/host_services.h"

#include <windows.h>
// After windows.h: the folder constants only; the shell is loaded on demand.
#include <shlobj.h>

#include <string_view>

#include "launch/product.h"
#include "system/win32/handles.h"
#include "system/win32/system_library.h"
#include "system/win32/utf16.h"

namespace sys {

std::string CommandLine() { return FromUtf16(GetCommandLineW()); }

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return {};
    // A path that fills the buffer may have been cut: try again with more room.
    if (length < size) return FromUtf16(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

bool SetCurrentFolder(const std::string& folder) {
  if (folder.empty()) return false;
  return SetCurrentDirectoryW(ToUtf16(folder).c_str()) != FALSE;
}

// Reading consumes the variable: a second call answers nullopt, and processes started later do not
// inherit it.
std::optional<std::string> TakeEnvironmentVariable(const std::string& name) {
  const std::wstring wide_name = ToUtf16(name);
  std::wstring value(64, L'\0');
  for (;;) {
    // A variable set to an empty value also gives length 0, so a stale error code must not pass
    // for "not found".
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    // Too small a buffer: the answer is the size needed, terminating zero included.
    if (length < value.size()) {
      value.resize(length);
      break;
    }
    // A value of 100 characters answers 101 here; the next pass then gets 100, which fits.
    value.resize(length);
  }
  SetEnvironmentVariableW(wide_name.c_str(), nullptr);
  return FromUtf16(value);
}

void Beep() { MessageBeep(MB_OK); }

// The top bit means down at this moment; the other bits are masked out.
bool ShiftHeld() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

std::string PlayerSettingsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  {
    // Loaded for this one question, not imported: nothing else of the launcher needs the shell, a
    // large library, and it is let go at once, before anything that may throw.
    const UniqueModule shell = LoadSystemLibrary(L"shell32.dll");
    if (!shell) return {};
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    const auto get_folder_path = reinterpret_cast<GetFolderPath>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell.get(), "SHGetFolderPathW")));
    // The folder as the player's profile names it, whether or not it exists yet.
    if (get_folder_path == nullptr ||
        FAILED(get_folder_path(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr,
                               SHGFP_TYPE_CURRENT, buffer)))
      return {};
  }
  if (buffer[0] == L'\0') return {};
  std::string folder = FromUtf16(buffer);
  if (folder.back() != '\\') folder += '\\';
  return folder + std::string(launch::kSettingsFolderName) + "\\";
}

}  // namespace sys
