// A launcher started in a folder of its own, with its window found: the base of the window and the
// end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/win32/driver.h"

namespace driver {

// The twelve controls in the order the window must create them (the tab order), by their names.
inline constexpr std::string_view kControlNames[] = {"GroupBox1", "CheckBox1", "CheckBox2", "CheckBox3",
                                                     "CheckBox6", "ComboBox1", "ComboBox2", "ComboBox3",
                                                     "GroupBox2", "CheckBox4", "CheckBox5", "Button1"};

inline constexpr std::wstring_view kReportTail =
    L"\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";

// Variables of this test process, which the launcher it starts inherits, put back as they were.
class ScopedVariables {
 public:
  ScopedVariables(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> variables) {
    for (const auto& [name, value] : variables) {
      std::wstring saved(32768, L'\0');
      SetLastError(ERROR_SUCCESS);
      const DWORD length = GetEnvironmentVariableW(name, saved.data(), static_cast<DWORD>(saved.size()));
      const bool was_set = length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
      saved.resize(length);
      saved_.push_back({name, was_set ? std::optional<std::wstring>(saved) : std::nullopt});
      SetEnvironmentVariableW(name, value);
    }
  }
  ScopedVariables(const ScopedVariables&) = delete;
  ScopedVariables& operator=(const ScopedVariables&) = delete;
  ~ScopedVariables() {
    for (const auto& [name, value] : saved_)
      SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

// A string value of the registry (HKEY_CURRENT_USER; under wine the prefix's) while the object
// lives, put back as it was after: wine's settings for the processes a test starts.
class ScopedRegistryString {
 public:
  ScopedRegistryString(const wchar_t* key, std::wstring name, const std::wstring& value)
      : name_(std::move(name)) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr) !=
        ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = 0;
    if (RegQueryValueExW(key_, name_.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      saved_.emplace(size / sizeof(wchar_t), L'\0');
      RegQueryValueExW(key_, name_.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(saved_->data()), &size);
    }
    RegSetValueExW(key_, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  ~ScopedRegistryString() {
    if (!key_) return;
    if (saved_)
      RegSetValueExW(key_, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_->data()),
                     static_cast<DWORD>(saved_->size() * sizeof(wchar_t)));
    else
      RegDeleteValueW(key_, name_.c_str());
    RegCloseKey(key_);
  }
  ScopedRegistryString(const ScopedRegistryString&) = delete;
  ScopedRegistryString& operator=(const ScopedRegistryString&) = delete;

 private:
  std::wstring name_;
  HKEY key_ = nullptr;
  std::optional<std::wstring> saved_;
};

// The player's own settings file, where a launcher whose folder takes no new file keeps its settings
// (the local application data, the product's folder, the settings file's name); a launcher in a
// folder the player may write never touches it.
inline fs::path PlayerSettings() {
  wchar_t local[MAX_PATH] = {};
  GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  return fs::path(local) / test_support::FsPath(test_support::kSettingsFolder) / L"launcher.ini";
}

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() { folder_.PutLauncher(LauncherExe()); }

  // The 32-bit launcher needs a system that runs 32-bit programs; where there is none, each test
  // says so instead of failing for what the launcher never got to do.
  void SetUp() override {
    if (Is32BitProgram(folder_.Launcher())) {
      if (const std::optional<std::string>& why = WhyNo32BitPrograms())
        GTEST_SKIP() << "the 32-bit launcher cannot run here: " << *why;
    }
  }

  // Starts the launcher (from outside its folder) and waits for its window.
  void Start(std::wstring_view arguments = {}) {
    StartProcessOnly(arguments);
    window_ = WaitForWindow(launcher_->Id(), kWindowClassWide);
    ASSERT_NE(window_, nullptr) << "the launcher window did not appear";
  }
  void StartProcessOnly(std::wstring_view arguments = {}) {
    launcher_.emplace(launcher_file_, arguments, folder_.Outside());
  }

  HWND Control(std::string_view name) const {
    const std::vector<HWND> children = Children(window_);
    for (std::size_t i = 0; i < std::size(kControlNames); ++i)
      if (kControlNames[i] == name && i < children.size()) return children[i];
    return nullptr;
  }

  // The visible box ("#32770") of the launcher, waited for.
  HWND WaitForBox() const { return WaitForWindow(launcher_->Id(), L"#32770"); }
  bool NoBox() const {
    for (HWND box : TopLevelWindows(launcher_->Id(), L"#32770"))
      if (IsWindowVisible(box)) return false;
    return true;
  }
  // Presses the button of `box` captioned `text` and waits until the box has gone.
  static bool Answer(HWND box, std::wstring_view text) {
    HWND button = ChildWithText(box, text);
    if (!button) return false;
    Click(button);
    return WaitFor([box] { return !IsWindow(box) || !IsWindowVisible(box); });
  }
  // The control of the window that has the focus or holds it (a list holds its text field's);
  // null when the focus is not in the window. A list that gets the focus hands it on to its text
  // field: the control stays the same through that.
  HWND FocusedControl() const {
    for (HWND window = FocusOf(window_); window; window = GetParent(window))
      if (GetParent(window) == window_) return window;
    return nullptr;
  }
  // Whether the focus is on the control named `name` (or inside it: a list's text field).
  bool FocusIsOn(std::string_view name) const {
    HWND control = FocusedControl();
    return control && control == Control(name);
  }
  // Where the focus is, for a failure's message: the name of the control that has it, else
  // "nowhere in the window".
  std::string FocusName() const {
    HWND control = FocusedControl();
    for (std::string_view name : kControlNames)
      if (control && control == Control(name)) return std::string(name);
    return "nowhere in the window";
  }

  // Presses Tab until the focus is on the control named `name`; false when it never gets there.
  // One Tab at a time, each once the one before has moved the focus to another control: a Tab
  // pressed again while the first is still on its way would move the focus past the control (a
  // slow launcher, an emulated one, shows that).
  bool TabTo(std::string_view name) const {
    if (!WaitFor([this] { return FocusedControl() != nullptr; })) return false;
    for (std::size_t i = 0; i <= std::size(kControlNames); ++i) {
      if (FocusIsOn(name)) return true;
      HWND control = FocusedControl();
      PressKey(FocusOf(window_), VK_TAB);
      if (!WaitFor([&] {
            HWND now = FocusedControl();
            return now && now != control;
          }))
        return false;
    }
    return FocusIsOn(name);
  }

  LauncherFolder folder_;
  // The launcher that Start runs: the copy in folder_ unless a fixture puts it elsewhere.
  fs::path launcher_file_ = folder_.Launcher();
  std::optional<Process> launcher_;
  HWND window_ = nullptr;
};

}  // namespace driver
