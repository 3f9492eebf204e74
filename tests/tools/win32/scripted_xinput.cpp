// A test XInput: built as xinput1_4.dll and put into the system folder of the test's wine prefix
// (with a native override), so that the launcher loads it exactly as it would the system's. Its
// controller in slot 0 plays a script (tests/ui/controller_script.h gives the format), one line
// per reading ("unplugged": slot 0 is empty for that reading); the other slots are empty. The folder named by
// VORNA_XINPUT_FOLDER holds "controller.script" and receives "controller.log": "attach" when a process loads
// the DLL, and for each line read "reading<TAB>N<TAB>FOCUS<TAB>LINE", FOCUS being the control identifier of
// the window's child that had the keyboard focus (or held the window that had it) in the reading thread when
// the line was read. At the first call the DLL creates "polled" there: the launcher reads the controller.
#include <windows.h>
#include <xinput.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/controller_script.h"

namespace {

std::wstring Folder() {
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"VORNA_XINPUT_FOLDER", folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) + L"\\" : std::wstring();
}

void Log(const std::string& line) {
  const std::wstring folder = Folder();
  if (folder.empty()) return;
  std::ofstream log(std::filesystem::path(folder + L"controller.log"), std::ios::app | std::ios::binary);
  log << line << '\n';
}

class Script {
 public:
  // The next reading, or nullptr while a "wait" is not yet over or the script has ended.
  const std::string* Next() {
    if (!loaded_) Load();
    while (next_ < lines_.size()) {
      const std::string& line = lines_[next_];
      if (line.rfind("wait ", 0) == 0) {
        if (GetFileAttributesW((Folder() + Wide(line.substr(5))).c_str()) == INVALID_FILE_ATTRIBUTES)
          return nullptr;
        ++next_;
        continue;
      }
      ++next_;
      return &line;
    }
    return nullptr;
  }
  std::size_t Count() const { return next_; }

 private:
  static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
  void Load() {
    loaded_ = true;
    std::ifstream file(std::filesystem::path(Folder() + L"controller.script"), std::ios::binary);
    for (std::string line; std::getline(file, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines_.push_back(line);
    }
  }
  bool loaded_ = false;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

Script script;
DWORD packet = 0;

HWND FocusedControl() {
  HWND focus = GetFocus();
  while (focus && GetParent(focus) && GetParent(focus) != GetAncestor(focus, GA_ROOT))
    focus = GetParent(focus);
  return focus;
}

// A script line in XInput's terms (XInput's stick y runs upwards).
XINPUT_GAMEPAD Pad(const ui::ControllerReading& reading) {
  XINPUT_GAMEPAD pad{};
  const std::pair<bool, WORD> buttons[] = {{reading.dpad_up, XINPUT_GAMEPAD_DPAD_UP},
                                           {reading.dpad_down, XINPUT_GAMEPAD_DPAD_DOWN},
                                           {reading.dpad_left, XINPUT_GAMEPAD_DPAD_LEFT},
                                           {reading.dpad_right, XINPUT_GAMEPAD_DPAD_RIGHT},
                                           {reading.a, XINPUT_GAMEPAD_A},
                                           {reading.b, XINPUT_GAMEPAD_B},
                                           {reading.start, XINPUT_GAMEPAD_START}};
  for (const auto& [held, button] : buttons)
    if (held) pad.wButtons |= button;
  pad.sThumbLX = static_cast<SHORT>(std::clamp(reading.stick_x, -32768, 32767));
  pad.sThumbLY = static_cast<SHORT>(std::clamp(-reading.stick_y, -32768, 32767));
  return pad;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetState(DWORD user, XINPUT_STATE* state) {
  [[maybe_unused]] static const bool polled = [] {
    const std::wstring folder = Folder();
    if (!folder.empty()) std::ofstream(std::filesystem::path(folder + L"polled"));
    return true;
  }();
  if (user != 0) return ERROR_DEVICE_NOT_CONNECTED;
  *state = XINPUT_STATE{};
  state->dwPacketNumber = ++packet;
  if (const std::string* line = script.Next()) {
    Log("reading\t" + std::to_string(script.Count()) + "\t" + std::to_string(GetDlgCtrlID(FocusedControl())) +
        "\t" + *line);
    const std::optional<ui::ControllerReading> reading = controller_script::ReadingOf(*line);
    if (!reading) return ERROR_DEVICE_NOT_CONNECTED;
    state->Gamepad = Pad(*reading);
  }
  return ERROR_SUCCESS;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Log("attach");
  return TRUE;
}
