// A marker DLL: copied beside a program under the name of a library the program loads, it tells
// that it was loaded in that program's process. In DllMain it writes the file "loaded <its own file
// name>" into the folder named by VORNA_MARKER_FOLDER, and nothing else; it exports nothing.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"VORNA_MARKER_FOLDER", folder, MAX_PATH);
  wchar_t path[MAX_PATH] = {};
  const DWORD path_length = GetModuleFileNameW(instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || path_length == 0 || path_length >= MAX_PATH) return TRUE;
  const std::wstring own(path, path_length);
  const std::wstring name = own.substr(own.find_last_of(L"\\/") + 1);
  // Only kernel32 here: DllMain runs with the loader's lock held.
  const HANDLE file = CreateFileW((std::wstring(folder, length) + L"\\loaded " + name).c_str(), GENERIC_WRITE,
                                  0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}
