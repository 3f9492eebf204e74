// The window driver: starts launcher.exe in a folder of its own, finds its windows and boxes, reads
// their controls and works them the way the system's own input would reach them.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/launcher_folder.h"
#include "support/product_names.h"

namespace driver {

namespace fs = std::filesystem;

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The product's names (support/product_names.h) as the system shows them.
inline const std::wstring kGameWide = Wide(test_support::kGame);
inline const std::wstring kTitleWide = Wide(test_support::kTitle);
inline const std::wstring kCaptionWide = Wide(test_support::kCaption);
inline const std::wstring kWindowClassWide = Wide(test_support::kWindowClass);
inline const std::wstring kGameMissingWide = Wide(test_support::kGameMissing);

// A path of the build (POSIX, as CMake wrote it) as the Windows programs see it under wine.
fs::path BuildPath(const char* posix_path);
// The launcher.exe of the shipping configuration built for x86_64 (the win64 build's sub-build).
fs::path TwinExe();
// The 32-bit launcher.exe that players get (the win32 preset's).
fs::path ShippedExe();
// The launcher the end-to-end tests start: the file named by the environment variable
// VORNA_LAUNCHER_UNDER_TEST (a path of the build, as CMake writes it) when it is set and not empty,
// else TwinExe().
fs::path LauncherExe();
fs::path StubGameExe();

// Why this system cannot run 32-bit Windows programs; nullopt when it can. Asked once a process:
// the system's own 32-bit command interpreter must start and end with the exit code it is given.
// The reason includes VORNA_NO_I386_EMULATOR, set by tools/with-i386-emulator when i386 programs
// could run neither as they are nor under its emulator.
const std::optional<std::string>& WhyNo32BitPrograms();
// Whether `program` is a 32-bit Windows program.
bool Is32BitProgram(const fs::path& program);
// Whether the tests run under wine rather than Windows.
bool RunningOnWine();

// test_support::WaitUntil with the limit that the window tests use unless they say otherwise.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(30));

std::string ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, std::string_view bytes);

// The settings file as a first run writes it, with the given lines changed ("Key=value").
std::string SettingsText(const std::vector<std::string>& changed = {});

// The launcher's folder of a test: support/launcher_folder.h, with a copy of the launcher under
// test put in by the fixture.
using test_support::LauncherFolder;

// A started launcher process; ended by force at the end if it still runs.
class Process {
 public:
  // Starts `program` with the command line "\"program\" arguments" in `start_folder`; `suspended`:
  // before its first instruction, until Resume(). Throws std::runtime_error (naming the program and
  // the system's error number) when it cannot be started.
  Process(const fs::path& program, std::wstring_view arguments, const fs::path& start_folder,
          bool suspended = false);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  void Resume() const { ResumeThread(thread_); }
  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_; }
  bool Running() const;
  // The exit code once it ended; nullopt while it runs after `limit`.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD id_ = 0;
};

// Top-level windows of process `pid` of the window class `window_class` (all classes when empty).
std::vector<HWND> TopLevelWindows(DWORD pid, std::wstring_view window_class = {});
// The first visible one, waited for; null when none appeared in time.
HWND WaitForWindow(DWORD pid, std::wstring_view window_class);

std::wstring ClassName(HWND window);
// The window's text as the control itself answers WM_GETTEXT.
std::wstring Text(HWND window);
// The direct children in their order (the order the dialog manager walks).
std::vector<HWND> Children(HWND parent);
// The rectangle of `window` in `reference`'s client coordinates.
RECT RectIn(HWND window, HWND reference);
LONG_PTR Style(HWND window);
// The child of `parent` whose text is `text`; null when there is none.
HWND ChildWithText(HWND parent, std::wstring_view text);
// All texts of the children of `parent`.
std::vector<std::wstring> ChildTexts(HWND parent);
// The control that has the keyboard focus in the thread that owns `window`.
HWND FocusOf(HWND window);

// Key presses as the posted messages the system delivers to the focused control.
void PressKey(HWND target, UINT key);
// Alt plus `key` (system key messages).
void PressAltKey(HWND target, UINT key);
// A click on a button, as BM_CLICK (posted: the handler may open a modal box).
void Click(HWND button);
// `clicks` clicks of the left mouse button at `point` of `window`'s client area, as the system posts a
// mouse's, `gap` apart: each after the first arrives as the double click it is.
void PostClicks(HWND window, POINT point, int clicks, std::chrono::milliseconds gap);

// Waits until no copy of the game that process `launcher` started runs any more, so that each has
// done what it does at its start; false when one still runs after the limit.
bool AwaitGamesEnded(DWORD launcher);

}  // namespace driver
