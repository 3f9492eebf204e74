#include "ui/win32/window.h"

#include <string>

#include "launch/product.h"
#include "system/win32/utf16.h"
#include "ui/barrier.h"
#include "ui/texts.h"

namespace ui {
namespace {

// Control ids start above the ids that the dialog manager sends for Enter and Escape (IDOK,
// IDCANCEL), so neither ever reads as a control of ours.
constexpr int kFirstControlId = 100;

// No WS_CLIPCHILDREN: a group box draws only its frame and caption, and the window's own background
// has to show through it.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Where a control lies in the window's client area: a setting control's place is relative to its
// group box's client area, which starts the frame's width in from the box's own place. All
// controls are children of the window itself (a group box is no container in Win32: controls
// inside one would send it their notifications and fall out of the dialog navigation).
RECT ControlRect(const ControlLayout& control, int width) {
  int left = control.left;
  int top = control.top;
  if (control.parent >= 0) {
    const ControlLayout& group = kLayout[static_cast<std::size_t>(control.parent)];
    left += group.left + kGroupFrameSide;
    top += group.top + kGroupFrameTop;
  }
  return {left, top, left + width, top + control.height};
}

// The accessible name a control gets where its caption does not give one: a list is named by its
// setting's key, as the settings file names it. A hinted control is described by its hint.
std::string_view AccessibleName(const ControlLayout& control) {
  return control.kind == ControlKind::ComboBox ? launch::Info(*control.setting).key : std::string_view();
}
bool IsAnnotated(const ControlLayout& control) {
  return !AccessibleName(control).empty() || !control.hint.empty();
}

}  // namespace

std::array<int, kLayout.size()> Win32Window::CaptionNeeds() const {
  // The least width at which a check box shows its caption whole in the controls' font at 96 DPI:
  // the box, the gap before the caption as the common controls leave it (DesignLook draws the
  // same) and a pixel for the focus rectangle's right edge. The other controls keep their widths.
  std::array<int, kLayout.size()> needs{};
  HDC dc = GetDC(hwnd_);
  if (!dc) return needs;
  const HGDIOBJ previous = look_.ControlFont() ? SelectObject(dc, look_.ControlFont()) : nullptr;
  SIZE zero{};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].kind != ControlKind::CheckBox) continue;
    const std::wstring caption = sys::ToUtf16(Translate(language_, CaptionText(kLayout[i])));
    SIZE text{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    needs[i] = kCheckBoxSide + 1 + static_cast<int>(zero.cx) / 2 + static_cast<int>(text.cx) + 1;
  }
  if (previous) SelectObject(dc, previous);
  ReleaseDC(hwnd_, dc);
  return needs;
}

Win32Window::Win32Window(HINSTANCE instance, ATOM window_class, const std::wstring& title,
                         WindowEvents& events, Annotations& annotations, Language language)
    : events_(events), annotations_(annotations), language_(language) {
  window_.reset(CreateWindowExW(0, MAKEINTATOM(window_class), title.c_str(), kWindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, this));
  if (!window_) ThrowLastError("CreateWindowExW");

  // The client area is the designed size whatever the system's frame and caption measure.
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  BuildControls(instance);
}

// The window goes first, as the last member (window.h).
Win32Window::~Win32Window() = default;

bool Win32Window::Flag(launch::Setting setting) const {
  return SendMessageW(Control(setting), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::SetFlag(launch::Setting setting, bool checked) {
  SendMessageW(Control(setting), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::string Win32Window::Text(launch::Setting setting) const {
  return sys::FromUtf16(WindowText(Control(setting)));
}

void Win32Window::SetText(launch::Setting setting, const std::string& text) {
  SetWindowTextW(Control(setting), sys::ToUtf16(text).c_str());
}

bool Win32Window::IsCheckBox(HWND control) const {
  for (std::size_t i = 0; i < kLayout.size(); ++i)
    if (controls_[i] == control) return kLayout[i].kind == ControlKind::CheckBox;
  return false;
}

void Win32Window::SetEnabled(bool enabled) {
  if (!enabled) {
    // Disabling drops the focus: what had it is taken first.
    RememberFocus();
    active_before_disabled_ = GetActiveWindow() == hwnd_;
    EnableWindow(hwnd_, FALSE);
    return;
  }
  EnableWindow(hwnd_, TRUE);
  ActivateAfterBox(active_before_disabled_);
}

void Win32Window::RememberFocus() {
  HWND focus = GetFocus();
  if (focus && focus != hwnd_ && IsChild(hwnd_, focus)) focus_ = focus;
}

void Win32Window::RestoreFocus() {
  if (IsIconic(hwnd_)) return;  // the focus comes back with the restore
  // A control disabled meanwhile (Launch, once the game runs) takes no keys: the next one does.
  if (!focus_ || !IsWindow(focus_) || !IsWindowEnabled(focus_))
    focus_ = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (focus_) SetFocus(focus_);
}

void Win32Window::ActivateAfterBox(bool was_active) {
  if (!IsWindowVisible(hwnd_) || !IsWindowEnabled(hwnd_)) return;
  HWND foreground = GetForegroundWindow();
  if (foreground == hwnd_) {
    RestoreFocus();
  } else if (was_active || !foreground) {
    SetForegroundWindow(hwnd_);  // activates it, and the activation gives the focus back
  }
}

HWND Win32Window::FocusedList() const {
  HWND focus = GetFocus();
  if (!focus) return nullptr;
  for (std::size_t i = 0; i < kLayout.size(); ++i)
    if (kLayout[i].kind == ControlKind::ComboBox && (focus == controls_[i] || IsChild(controls_[i], focus)))
      return controls_[i];
  return nullptr;
}

void Win32Window::BuildControls(HINSTANCE instance) {
  const launch::LaunchSettings defaults = launch::DesignedDefaults();
  const std::array<int, kLayout.size()> needs = CaptionNeeds();
  // Creation order is the tab order: each control goes below the ones made before it.
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const ControlLayout& layout = kLayout[i];
    const std::wstring caption = sys::ToUtf16(Translate(language_, CaptionText(layout)));
    const std::string_view hint = Translate(language_, HintText(layout));
    DWORD style = WS_CHILD | WS_VISIBLE;
    const wchar_t* control_class = WC_BUTTONW;
    switch (layout.kind) {
      case ControlKind::GroupBox:
        style |= BS_GROUPBOX;
        break;
      case ControlKind::CheckBox:
        style |= BS_AUTOCHECKBOX | WS_TABSTOP;
        break;
      case ControlKind::ComboBox:
        // Editable, unsorted; no completion (a plain combo box has none).
        control_class = WC_COMBOBOXW;
        style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
        break;
      case ControlKind::Button:
        style |= BS_PUSHBUTTON | WS_TABSTOP;  // not the default button
        break;
    }
    // English keeps the designed pixels whatever the system's font measures: only a translation
    // widens its control.
    const int width = language_ == Language::English ? layout.width : FittedWidth(i, needs[i]);
    const RECT place = ControlRect(layout, width);
    HWND control = CreateWindowExW(0, control_class, caption.c_str(), style, place.left, place.top,
                                   place.right - place.left, place.bottom - place.top, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
                                   instance, nullptr);
    if (!control) ThrowLastError("CreateWindowExW");
    controls_[i] = control;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(look_.ControlFont()), FALSE);
    if (layout.kind == ControlKind::ComboBox) SetUpList(control, layout, defaults.Text(*layout.setting));
    if (layout.kind == ControlKind::CheckBox) SetFlag(*layout.setting, defaults.Flag(*layout.setting));
    if (!hint.empty()) AddTooltip(instance, control, hint);
    if (IsAnnotated(layout)) annotations_.Annotate(control, AccessibleName(layout), hint);
  }
  focus_ = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
}

void Win32Window::ClearAnnotations() {
  for (std::size_t i = 0; i < kLayout.size(); ++i)
    if (controls_[i] && IsAnnotated(kLayout[i])) annotations_.Clear(controls_[i]);
}

void Win32Window::SetUpList(HWND list, const ControlLayout& layout, const std::string& text) {
  const launch::SettingInfo& info = launch::Info(*layout.setting);
  int selected = CB_ERR;
  for (std::string_view choice : info.choices) {
    const auto index =
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sys::ToUtf16(choice).c_str()));
    if (choice == text) selected = static_cast<int>(index);
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  if (selected == CB_ERR) SetWindowTextW(list, sys::ToUtf16(text).c_str());
  SendMessageW(list, CB_LIMITTEXT, 0, 0);  // no length limit

  // Eight entries at a time: the common controls' own setting, and the dropped-down height for
  // the systems that size the list from the window's height instead.
  SendMessageW(list, CB_SETMINVISIBLE, kListVisibleEntries, 0);
  const auto entry = SendMessageW(list, CB_GETITEMHEIGHT, 0, 0);
  if (entry > 0) {
    const int dropped = layout.height + kListVisibleEntries * static_cast<int>(entry) + 2;
    SetWindowPos(list, nullptr, 0, 0, layout.width, dropped, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The closed list's height follows its font; bring it to the designed height through the text
  // field's height. Systems differ in how the field's height maps to the list's (Wine answers a
  // field 2 pixels higher than it was set to), so measure and correct until it fits.
  auto closed_height = [list] {
    RECT closed{};
    GetWindowRect(list, &closed);
    return static_cast<int>(closed.bottom - closed.top);
  };
  auto field = static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  for (int attempt = 0; attempt < 4 && field > 0 && closed_height() != layout.height; ++attempt) {
    field += layout.height - closed_height();
    SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

void Win32Window::AddTooltip(HINSTANCE instance, HWND control, std::string_view hint) {
  // A tooltip window of its own per control: how long a tip stays is a setting of the tooltip
  // window, and each hint has its own time.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                             instance, nullptr);
  if (!tip) ThrowLastError("CreateWindowExW");
  std::wstring text = sys::ToUtf16(hint);
  auto add = [&](HWND tool) {
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = hwnd_;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  };
  add(control);
  // A list's text field is a window of its own on top of the list: it needs the hint too.
  COMBOBOXINFO list{};
  list.cbSize = sizeof list;
  if (GetComboBoxInfo(control, &list) && list.hwndItem) add(list.hwndItem);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(kTooltipInitialMs, 0));
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(TooltipVisibleMs(hint), 0));
}

LRESULT CALLBACK Win32Window::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // The window's last message: nothing that comes after may reach the object, which may be gone.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    static_cast<void>(self->window_.release());
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // No exception may unwind through the system's frames. The frame's handlers report their own
  // errors, so one that arrives here could not be reported: end as every other path ends.
  LRESULT result = 0;
  std::string error;
  if (RunCaught([&] { result = self->OnMessage(message, wparam, lparam); }, &error)) return result;
  if (!error.empty())
    RunCaught([&] {
      MessageBoxW(nullptr, sys::ToUtf16(error).c_str(), sys::ToUtf16(launch::kWindowTitle).c_str(),
                  MB_ICONERROR | MB_OK);
    });
  ExitProcess(0);
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lparam) == controls_[kLaunchButton] && HIWORD(wparam) == BN_CLICKED) {
        events_.LaunchClicked();
        return 0;
      }
      // Enter, as the dialog manager reports it: it presses the button only when the button has
      // the focus, since there is no default button. Escape (IDCANCEL) does nothing.
      if (LOWORD(wparam) == IDOK && lparam == 0 && GetFocus() == controls_[kLaunchButton]) {
        events_.LaunchClicked();
        return 0;
      }
      if (HIWORD(wparam) == CBN_DROPDOWN) controller_.ListOpening(reinterpret_cast<HWND>(lparam));
      break;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      if (header.code == NM_CUSTOMDRAW && look_.DrawsCheckBoxesAt96Dpi() && IsCheckBox(header.hwndFrom))
        return look_.DrawCheckBox(*reinterpret_cast<const NMCUSTOMDRAW*>(lparam));
      break;
    }
    case WM_THEMECHANGED:
      look_.ThemeChanged();
      break;
    case WM_CLOSE:  // the close button, Alt+F4, the system menu's Close
      events_.CloseRequested();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE)
        RememberFocus();
      else if (!HIWORD(wparam))  // not while minimised
        RestoreFocus();
      return 0;
    case WM_TIMER:
      if (wparam == ControllerInput::kTimer) {
        controller_.Poll();
        return 0;
      }
      break;
    case ControllerInput::kLoadedMessage:
      controller_.Loaded();
      return 0;
    case WM_SETFOCUS:  // the window itself got the focus: hand it on to its control
      RestoreFocus();
      return 0;
    case WM_DESTROY:  // sent before the controls are destroyed
      ClearAnnotations();
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace ui
