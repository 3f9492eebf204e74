/*
 * Drives programs from outside their process: it starts them, polls for their windows, reads
 * control text, rectangles and focus, and posts key and mouse input. A Process holds the handles
 * of one started program, and its id leads to windows through TopLevelWindows and WaitForWindow.
 * Input is posted rather than sent, so a call returns before the target has handled it and the
 * caller has to wait for the effect with WaitFor. Paths and text pass through Wide, Utf8 and
 * BuildPath, since the build and the tests use UTF-8 while the system calls take UTF-16.
 */
#include "ui/win32/driver.h"

#include <tlhelp32.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "launch/product.h"
#include "support/wait_until.h"

namespace driver {

std::wstring Wide(std::string_view utf8) {
  // The conversion call fails on a length of zero, so empty text is answered here.
  if (utf8.empty()) return {};
  // The first call only measures. With an explicit byte count no terminator is counted, so the two
  // bytes of "é" give a size of 1 and the string ends up with exactly one character.
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

fs::path BuildPath(const char* posix_path) {
  // "/build/a.exe" becomes "Z:\build\a.exe"; a path that does not start with a slash gets no drive
  // and stays relative.
  std::wstring path = Wide(posix_path);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  // Wine shows the root of the Unix file system as drive Z:.
  if (!path.empty() && path[0] == L'\\') path = L"Z:" + path;
  return fs::path(path);
}

fs::path TwinExe() { return BuildPath(VORNA_LAUNCHER_EXE); }
fs::path ShippedExe() { return BuildPath(VORNA_SHIPPED_EXE); }

fs::path LauncherExe() {
  const char* chosen = std::getenv("VORNA_LAUNCHER_UNDER_TEST");
  return chosen && *chosen ? BuildPath(chosen) : TwinExe();
}

fs::path StubGameExe() { return BuildPath(VORNA_STUB_GAME_EXE); }

const std::optional<std::string>& WhyNo32BitPrograms() {
  // The lambda runs at the first call only, as the initialiser of a static; later calls return the
  // stored answer without starting another process.
  static const std::optional<std::string> reason = []() -> std::optional<std::string> {
    std::string why;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemWow64DirectoryW(folder, MAX_PATH);
    // A result of MAX_PATH or more is the size the buffer would need, which means that the folder
    // was not written.
    if (length == 0 || length >= MAX_PATH) {
      why = "the system has no 32-bit side (no SysWOW64 folder)";
    } else {
      constexpr DWORD kAsked = 7;
      const fs::path interpreter = fs::path(folder) / L"cmd.exe";
      try {
        const Process probe(interpreter, L"/c exit " + std::to_wstring(kAsked), folder);
        const std::optional<DWORD> code = probe.WaitForExit();
        // An empty optional never equals kAsked, so a probe that timed out falls through to " did
        // not end", and its destructor then terminates it.
        if (code == kAsked) return std::nullopt;
        why = Utf8(interpreter.wstring()) + (code ? " ended with exit code " + std::to_string(*code) +
                                                        " instead of " + std::to_string(kAsked)
                                                  : " did not end");
      } catch (const std::runtime_error& error) {
        why = error.what();
      }
    }
    // Reached only after the probe failed, so the variable adds to a reason but cannot cause one.
    if (const char* emulator = std::getenv("VORNA_NO_I386_EMULATOR"); emulator && *emulator)
      why += std::string("; ") + emulator;
    return why;
  }();
  return reason;
}

// Wine's ntdll exports this function and the one of Windows does not, so finding the export is the
// test.
bool RunningOnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool Is32BitProgram(const fs::path& program) {
  DWORD kind = 0;
  // The call also fails for a missing file or one that is no executable, and the answer is then
  // false.
  return GetBinaryTypeW(program.c_str(), &kind) && kind == SCS_32BIT_BINARY;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  return test_support::WaitUntil(condition, limit);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, so callers can poll for one that does
  // not exist yet.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SettingsText(const std::vector<std::string>& changed) {
  std::vector<std::string> lines = {"Windowed=0",      "VSync=1",   "PostProcess=1",        "DevMode=0",
                                    "Autostart=0",     "NoMusic=0", "Resolution=1920x1080", "FPS=60fps",
                                    "Language=english"};
  for (const std::string& change : changed) {
    // The key keeps its "=", so "Resolution=1920" gives "Resolution=" and replaces the whole line
    // "Resolution=1920x1080". Each change must contain "=": without it, find gives npos, the key
    // is empty and every line matches. A key that is not in the list changes nothing.
    const std::string key = change.substr(0, change.find('=') + 1);
    for (std::string& line : lines)
      if (line.compare(0, key.size(), key) == 0) line = change;
  }
  std::string text = "[Settings]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

Process::Process(const fs::path& program, std::wstring_view arguments, const fs::path& start_folder,
                 bool suspended) {
  // CreateProcessW may write into the command line, so it needs a modifiable string of its own.
  // The quotes keep a program path with spaces as one argument.
  std::wstring command = L"\"" + program.wstring() + L"\"";
  if (!arguments.empty()) command += L" " + std::wstring(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                      suspended ? CREATE_SUSPENDED : 0, nullptr, start_folder.c_str(), &startup, &info)) {
    // Taken before the message is built, because later calls could overwrite the thread's last
    // error.
    const DWORD error = GetLastError();
    throw std::runtime_error("cannot start " + Utf8(program.wstring()) + " (error " + std::to_string(error) +
                             ")");
  }
  thread_ = info.hThread;
  process_ = info.hProcess;
  id_ = info.dwProcessId;
}

Process::~Process() {
  if (Running()) {
    // Termination only begins here; the wait gives the process time to be really gone before the
    // handles close. A process still suspended counts as running and is ended too.
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(thread_);
  CloseHandle(process_);
}

// A wait of zero polls the handle without blocking. Unlike a look at the exit code, it cannot
// mistake a program that ended with 259 (STILL_ACTIVE) for a running one.
bool Process::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Process::WaitForExit(std::chrono::milliseconds limit) const {
  if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

std::vector<HWND> TopLevelWindows(DWORD pid, std::wstring_view window_class) {
  // The callback takes a single LPARAM, so inputs and results travel in one struct. It can live on
  // the stack because EnumWindows returns only after the last callback.
  struct Search {
    DWORD pid;
    std::wstring_view window_class;
    std::vector<HWND> found;
  } search{pid, window_class, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.pid && (s.window_class.empty() || ClassName(window) == s.window_class))
          s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(DWORD pid, std::wstring_view window_class) {
  HWND found = nullptr;
  WaitFor([&] {
    for (HWND window : TopLevelWindows(pid, window_class))
      if (IsWindowVisible(window)) found = window;
    return found != nullptr;
  });
  return found;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring Text(HWND window) {
  // The text is asked for by message because GetWindowTextW does not fetch a control's text from
  // another process. Each message has a limit of five seconds, so a hung window yields empty text
  // instead of blocking the test.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  // WM_GETTEXT counts the terminator in the buffer size but not in its result: "OK" needs 3
  // characters and reports 2, and the resize below drops the rest.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 5000, &copied))
    return {};
  text.resize(copied);
  return text;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

RECT RectIn(HWND window, HWND reference) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // A RECT is laid out as two POINTs, so both corners are mapped in one call; the null source
  // window stands for screen coordinates.
  MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

HWND ChildWithText(HWND parent, std::wstring_view text) {
  // The comparison is exact and includes the mnemonic mark, so a button labelled "&OK" is not
  // found as "OK".
  for (HWND child : Children(parent))
    if (Text(child) == text) return child;
  return nullptr;
}

std::vector<std::wstring> ChildTexts(HWND parent) {
  std::vector<std::wstring> texts;
  for (HWND child : Children(parent)) texts.push_back(Text(child));
  return texts;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // GetFocus would see only the calling thread's focus; this asks the thread that owns the window,
  // in whichever process it runs.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

namespace {

LPARAM KeyData(UINT key, bool up, bool alt) {
  // Builds the lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
  // bit 29 for Alt, and bits 30 and 31 for a release. Tab, with scan code 0x0F, gives 0x000F0001
  // when pressed and 0xC00F0001 when released.
  LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
  if (alt) data |= 1 << 29;
  if (up) data |= static_cast<LPARAM>(0xC0000000u);
  return data;
}

}  // namespace

void PressKey(HWND target, UINT key) {
  PostMessageW(target, WM_KEYDOWN, key, KeyData(key, false, false));
  PostMessageW(target, WM_KEYUP, key, KeyData(key, true, false));
}

void PressAltKey(HWND target, UINT key) {
  PostMessageW(target, WM_SYSKEYDOWN, key, KeyData(key, false, true));
  PostMessageW(target, WM_SYSKEYUP, key, KeyData(key, true, true));
}

void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void PostClicks(HWND window, POINT point, int clicks, std::chrono::milliseconds gap) {
  const LPARAM where = MAKELPARAM(point.x, point.y);
  for (int i = 0; i < clicks; ++i) {
    if (i > 0) Sleep(static_cast<DWORD>(gap.count()));
    // Posted messages are not turned into double clicks by the system, so the message is chosen
    // here. Three clicks arrive as down, up, double click, up, double click, up.
    PostMessageW(window, i == 0 ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageW(window, WM_LBUTTONUP, 0, where);
  }
}

bool AwaitGamesEnded(DWORD launcher) {
  const std::wstring game = Wide(launch::kGameFileName);
  // Each poll takes a fresh snapshot, and one that cannot be taken counts as not ended yet. With
  // no game started so far the answer is true at once, so call this only after the launcher has
  // had its chance to start one.
  return WaitFor([&] {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool running = false;
    // Matching on the parent's id leaves out games started by other processes, and the name is
    // compared without regard to case.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !running;
         more = Process32NextW(snapshot, &entry))
      running = entry.th32ParentProcessID == launcher && _wcsicmp(entry.szExeFile, game.c_str()) == 0;
    CloseHandle(snapshot);
    return !running;
  });
}

}  // namespace driver
