#include "system/win32/system_library.h"

#include <string>

namespace sys {

void KeepDllSearchInSystemFolder() noexcept {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  // Looked up, not imported: an import of it would keep the launcher from starting where it is
  // missing.
  const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  // Without it the search stays as it is: SetDllDirectoryW, all those systems offer instead, would
  // change the search of the game the launcher starts too.
  if (set_default != nullptr) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

UniqueModule LoadSystemLibrary(const wchar_t* name) {
  UniqueModule module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    // A system without the search flags: the full path in the system folder, which the loader takes
    // as it is.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
      module.reset(LoadLibraryExW((std::wstring(folder, length) + L"\\" + name).c_str(), nullptr, 0));
  }
  return module;
}

}  // namespace sys
