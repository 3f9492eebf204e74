#include "ui/win32/controller_input.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "ui/win32/window.h"

namespace ui {
namespace {

// The key message data the system gives a key of the keyboard: one press, its scan code, and for a
// release the previous-state and transition bits.
LPARAM KeyData(UINT key, bool release) {
  LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
  if (release) data |= static_cast<LPARAM>(0xC0000000u);
  return data;
}

UINT VirtualKey(WindowKey key) {
  switch (key) {
    case WindowKey::Tab:
    case WindowKey::ShiftTab:
      return VK_TAB;
    case WindowKey::Space:
      return VK_SPACE;
    case WindowKey::F4:
      return VK_F4;
    case WindowKey::Up:
      return VK_UP;
    case WindowKey::Down:
      return VK_DOWN;
    case WindowKey::Enter:
    case WindowKey::BoxEnter:
      return VK_RETURN;
    case WindowKey::Escape:
    case WindowKey::BoxEscape:
      return VK_ESCAPE;
    case WindowKey::Launch:
      break;
  }
  return 0;
}

// The thread's key state with Shift down for as long as the object lives, as the dialog manager
// reads it for Shift+Tab.
class ShiftDown {
 public:
  ShiftDown() {
    GetKeyboardState(saved_);
    BYTE keys[256];
    std::copy(std::begin(saved_), std::end(saved_), std::begin(keys));
    keys[VK_SHIFT] |= 0x80;
    SetKeyboardState(keys);
  }
  ~ShiftDown() { SetKeyboardState(saved_); }
  ShiftDown(const ShiftDown&) = delete;
  ShiftDown& operator=(const ShiftDown&) = delete;

 private:
  BYTE saved_[256]{};
};

// Down and up of `key` to the window in `dialog` that has the focus at each (or to `dialog` itself
// when `to_dialog_without_focus` and nothing in it has the focus), through its dialog manager as a
// message loop passes the keyboard's keys.
void SendKey(HWND dialog, UINT key, bool to_dialog_without_focus) {
  for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
    if (!IsWindow(dialog)) return;
    HWND focus = GetFocus();
    if (!focus || (focus != dialog && !IsChild(dialog, focus))) {
      if (!to_dialog_without_focus) return;
      focus = dialog;
    }
    MSG key_message{};
    key_message.hwnd = focus;
    key_message.message = message;
    key_message.wParam = key;
    key_message.lParam = KeyData(key, message == WM_KEYUP);
    key_message.time = static_cast<DWORD>(GetMessageTime());
    if (!IsDialogMessageW(dialog, &key_message)) {
      TranslateMessage(&key_message);
      DispatchMessageW(&key_message);
    }
  }
}

}  // namespace

void ControllerInput::Start() {
  if (started_) return;
  started_ = true;
  SetTimer(window_.Handle(), kTimer, static_cast<UINT>(kControllerPollInterval.count()), nullptr);
}

ControllerWindowState ControllerInput::State() const {
  ControllerWindowState state;
  HWND hwnd = window_.Handle();
  // Every top-level window of this thread is the launcher window or one of its boxes.
  HWND foreground = GetForegroundWindow();
  state.active = foreground && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId();
  state.box_shown = (state.active && foreground != hwnd) || !IsWindowEnabled(hwnd);
  if (HWND list = window_.FocusedList()) {
    state.focus_on_list = true;
    state.list_open = SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
  }
  return state;
}

void ControllerInput::Poll() {
  const ControllerWindowState state = State();
  if (!state.active) {
    if (reading_) keys_.StartAfresh();
    reading_ = false;
    return;
  }
  reading_ = true;
  controller_.StartLoading(window_.Handle(), kLoadedMessage);
  // Read as the timer comes, so delivered as taken: a window that was busy shows as a gap since
  // the reading before.
  const ControllerClock now = ControllerNow();
  keys_.Deliver(
      controller_.Read(), now, now, [this] { return State(); }, [this](WindowKey key) { DeliverKey(key); },
      [this] { window_.Events().LaunchClicked(); });  // what the button's click does
}

void ControllerInput::ListOpening(HWND list) {
  opened_list_ = {list, SendMessageW(list, CB_GETCURSEL, 0, 0), WindowText(list)};
}

void ControllerInput::CloseListWithoutChange() {
  HWND list = window_.FocusedList();
  if (!list) return;
  SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
  if (list != opened_list_.list) return;
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(opened_list_.selection), 0);
  SetWindowTextW(list, opened_list_.text.c_str());
}

void ControllerInput::DeliverKey(WindowKey key) {
  switch (key) {
    case WindowKey::Escape:
      CloseListWithoutChange();
      return;
    case WindowKey::BoxEnter:
    case WindowKey::BoxEscape:
      DeliverToBox(key);
      return;
    default:
      DeliverToWindow(key);
  }
}

void ControllerInput::DeliverToWindow(WindowKey key) {
  std::optional<ShiftDown> shift;
  if (key == WindowKey::ShiftTab) shift.emplace();
  SendKey(window_.Handle(), VirtualKey(key), false);
  window_.RememberFocus();
}

void ControllerInput::DeliverToBox(WindowKey key) {
  // The box is the foreground window of this thread that is not the launcher window.
  HWND box = GetForegroundWindow();
  if (!box || box == window_.Handle() || GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId())
    return;
  SendKey(box, VirtualKey(key), true);
}

}  // namespace ui
