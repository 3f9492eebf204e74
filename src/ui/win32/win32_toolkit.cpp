#include "ui/win32/win32_toolkit.h"

#include <commctrl.h>
#include <oleacc.h>
#include <uxtheme.h>  // the visual style's types; its functions are looked up at run time
#include <vssym32.h>

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "system/win32/utf16.h"
#include "ui/layout.h"
#include "ui/win32/error_report.h"
#include "ui/win32/handles.h"

namespace ui {

namespace {

// Control ids start above the ids that the dialog manager sends for Enter and Escape (IDOK,
// IDCANCEL), so neither ever reads as a control of ours.
constexpr int kFirstControlId = 100;

// No WS_CLIPCHILDREN: a group box draws only its frame and caption, and the window's own background
// has to show through it.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

std::wstring Wide(std::string_view text) { return sys::ToUtf16(text); }

[[noreturn]] void ThrowLastError(const char* what) {
  throw std::runtime_error(std::string(what) + " failed: error " + std::to_string(GetLastError()));
}

// Where a control lies in the window's client area: a setting control's place is relative to its
// group box's client area, which starts the frame's width in from the box's own place. All
// controls are children of the window itself (a group box is no container in Win32: controls
// inside one would send it their notifications and fall out of the dialog navigation).
RECT ControlRect(const ControlLayout& control) {
  int left = control.left;
  int top = control.top;
  if (control.parent >= 0) {
    const ControlLayout& group = kLayout[static_cast<std::size_t>(control.parent)];
    left += group.left + kGroupFrameSide;
    top += group.top + kGroupFrameTop;
  }
  return {left, top, left + control.width, top + control.height};
}

std::size_t IndexOf(launch::Setting setting) {
  for (std::size_t i = 0; i < kLayout.size(); ++i)
    if (kLayout[i].setting == setting) return i;
  std::terminate();  // every setting has its control: the layout table guarantees it
}

std::size_t IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < kLayout.size(); ++i)
    if (kLayout[i].name == name) return i;
  std::terminate();
}

// The accessible names and descriptions of the controls, given to the system's accessibility
// through its dynamic annotation, so a screen reader reads what the tooltips show: a list's name is
// its setting's key (a list has no caption of its own), a hinted control's description its hint.
// COM is loaded only here, when the window is made: an Autostart run that never makes one does not
// load it. Lives as long as the window; where the system has no annotation service there is none.
class AccessibleAnnotations {
 public:
  AccessibleAnnotations() {
    ole_ = LoadLibraryW(L"ole32.dll");
    if (!ole_) return;
    using Initialize = HRESULT(WINAPI*)(void*, DWORD);
    using Create = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
    const auto initialize = ModuleFunction<Initialize>(ole_, "CoInitializeEx");
    const auto create = ModuleFunction<Create>(ole_, "CoCreateInstance");
    if (!initialize || !create) return;
    initialized_ = SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    void* services = nullptr;
    if (SUCCEEDED(
            create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &services)))
      services_ = static_cast<IAccPropServices*>(services);
  }
  ~AccessibleAnnotations() {
    MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    for (std::size_t i = 0; i < annotated_count_; ++i)
      services_->ClearHwndProps(annotated_[i], static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties,
                                static_cast<int>(std::size(properties)));
    if (services_) services_->Release();
    if (initialized_)
      if (const auto uninitialize = ModuleFunction<void(WINAPI*)()>(ole_, "CoUninitialize")) uninitialize();
    if (ole_) FreeLibrary(ole_);
  }
  AccessibleAnnotations(const AccessibleAnnotations&) = delete;
  AccessibleAnnotations& operator=(const AccessibleAnnotations&) = delete;

  // Gives `control` its name (none when empty) and its description (none when empty).
  void Annotate(HWND control, std::string_view name, std::string_view description) {
    if (!services_ || annotated_count_ == annotated_.size()) return;
    const bool named = Set(control, PROPID_ACC_NAME, name);
    if (Set(control, PROPID_ACC_DESCRIPTION, description) || named) annotated_[annotated_count_++] = control;
  }

 private:
  bool Set(HWND control, const MSAAPROPID& property, std::string_view text) {
    return !text.empty() && SUCCEEDED(services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                                CHILDID_SELF, property, Wide(text).c_str()));
  }

  HMODULE ole_ = nullptr;
  bool initialized_ = false;
  IAccPropServices* services_ = nullptr;
  std::array<HWND, kLayout.size()> annotated_{};
  std::size_t annotated_count_ = 0;
};

// A check box drawn as at 96 DPI: the system draws its box larger on a screen of higher DPI, which
// would take the room of the caption in the designed width. Used through the common controls'
// custom draw, only above 96 DPI; the visual style's box when there is one, the classic box
// otherwise, then the caption in the control's font, and the focus rectangle when it is shown.
LRESULT DrawDesignSizeCheckBox(const NMCUSTOMDRAW& draw, HFONT font) {
  if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  constexpr int kBox = 13;  // the check box's side at 96 DPI
  HWND control = draw.hdr.hwndFrom;
  HDC dc = draw.hdc;
  const RECT area = draw.rc;
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));

  const LRESULT state = SendMessageW(control, BM_GETSTATE, 0, 0);
  const bool checked = (state & BST_CHECKED) != 0;
  const bool pushed = (state & BST_PUSHED) != 0;
  const bool enabled = IsWindowEnabled(control) != FALSE;
  const int top = area.top + (area.bottom - area.top - kBox) / 2;
  const RECT box{area.left, top, area.left + kBox, top + kBox};
  bool drawn = false;
  // The visual style's functions from the module that the common controls loaded for it: where it is
  // not loaded there is no style to follow, and the program keeps no import of it.
  if (HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll")) {
    const auto themed = ModuleFunction<BOOL(WINAPI*)()>(uxtheme, "IsAppThemed");
    const auto open = ModuleFunction<HTHEME(WINAPI*)(HWND, LPCWSTR)>(uxtheme, "OpenThemeData");
    const auto open_for_dpi =
        ModuleFunction<HTHEME(WINAPI*)(HWND, LPCWSTR, UINT)>(uxtheme, "OpenThemeDataForDpi");
    const auto draw_part = ModuleFunction<HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*)>(
        uxtheme, "DrawThemeBackground");
    const auto close = ModuleFunction<HRESULT(WINAPI*)(HTHEME)>(uxtheme, "CloseThemeData");
    HTHEME theme = nullptr;
    if (themed && themed() && open && draw_part && close)
      theme = open_for_dpi ? open_for_dpi(control, L"Button", kDesignDpi) : open(control, L"Button");
    if (theme) {
      const int look = !enabled                       ? CBS_UNCHECKEDDISABLED
                       : pushed                       ? CBS_UNCHECKEDPRESSED
                       : (draw.uItemState & CDIS_HOT) ? CBS_UNCHECKEDHOT
                                                      : CBS_UNCHECKEDNORMAL;
      drawn =
          SUCCEEDED(draw_part(theme, dc, BP_CHECKBOX,
                              look + (checked ? CBS_CHECKEDNORMAL - CBS_UNCHECKEDNORMAL : 0), &box, nullptr));
      close(theme);
    }
  }
  if (!drawn) {
    RECT classic = box;
    DrawFrameControl(dc, &classic, DFC_BUTTON,
                     DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0) | (pushed ? DFCS_PUSHED : 0) |
                         (enabled ? 0 : DFCS_INACTIVE));
  }

  wchar_t caption[64] = {};
  const int length = GetWindowTextW(control, caption, static_cast<int>(std::size(caption)));
  const HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SIZE zero{};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  // The caption starts where the common controls put it beside their own box at 96 DPI.
  RECT text{box.right + 1 + zero.cx / 2, area.top, area.right, area.bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
  DrawTextW(dc, caption, length, &text, kFormat);
  const bool focus_shown = (SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
  if ((draw.uItemState & CDIS_FOCUS) && focus_shown) {
    // Around the caption's line, a pixel wider on each side, as the common controls draw it.
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption, length, &extent);
    const LONG line_top = area.top + (area.bottom - area.top - extent.cy) / 2;
    const RECT focus{text.left - 1, line_top, std::min<LONG>(text.left + extent.cx + 1, area.right),
                     line_top + extent.cy};
    DrawFocusRect(dc, &focus);
  }
  if (previous) SelectObject(dc, previous);
  return CDRF_SKIPDEFAULT;
}

}  // namespace

// The launcher window: the view over its controls and the receiver of its messages.
class Win32Window final : public View {
 public:
  Win32Window(HINSTANCE instance, ATOM window_class, const std::wstring& title, WindowEvents& events);

  bool Flag(launch::Setting setting) const override {
    return SendMessageW(Control(setting), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void SetFlag(launch::Setting setting, bool checked) override {
    SendMessageW(Control(setting), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  std::string Text(launch::Setting setting) const override {
    HWND control = Control(setting);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return sys::FromUtf16(text);
  }
  void SetText(launch::Setting setting, const std::string& text) override {
    SetWindowTextW(Control(setting), Wide(text).c_str());
  }
  bool Enabled() const override { return IsWindowEnabled(hwnd_); }
  void SetEnabled(bool enabled) override;
  void Close() override { events_.CloseRequested(); }

  HWND Handle() const { return hwnd_; }
  WindowEvents& Events() { return events_; }

  // The dialog manager's care of the focus, for this plain window: the control that has the focus
  // is remembered whenever it may be lost (after every message the loop dispatches, when the window
  // is deactivated or disabled) and gets it back when the window is activated or focused.
  void RememberFocus();
  void RestoreFocus();
  // After a box of ours was closed: the window is active again, as after a dialog's modal box,
  // when it was active before or when the box left no window active.
  void ActivateAfterBox(bool was_active);

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  HWND Control(launch::Setting setting) const { return controls_[IndexOf(setting)]; }
  bool IsCheckBox(HWND control) const {
    for (std::size_t i = 0; i < kLayout.size(); ++i)
      if (controls_[i] == control) return kLayout[i].kind == ControlKind::CheckBox;
    return false;
  }
  void BuildControls(HINSTANCE instance);
  void SetUpList(HWND list, const ControlLayout& layout);
  void AddTooltip(HINSTANCE instance, HWND control, std::string_view hint);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

  WindowEvents& events_;
  UniqueFont font_;  // declared before the window: it outlives the controls that draw with it
  std::unique_ptr<AccessibleAnnotations> annotations_;  // cleared while the controls still exist
  HWND hwnd_ = nullptr;
  UniqueWindow window_;
  std::array<HWND, kLayout.size()> controls_{};  // children (and tooltips owned) of the window
  HWND button_ = nullptr;
  HWND focus_ = nullptr;  // the control that gets the focus back when the window is activated
  bool active_before_disabled_ = false;
  bool design_size_check_boxes_ = SystemDpi() > kDesignDpi;
};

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
  if (!focus_ || !IsWindow(focus_)) focus_ = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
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

Win32Window::Win32Window(HINSTANCE instance, ATOM window_class, const std::wstring& title,
                         WindowEvents& events)
    : events_(events), font_(CreateControlFont()) {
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

void Win32Window::BuildControls(HINSTANCE instance) {
  annotations_ = std::make_unique<AccessibleAnnotations>();
  // Creation order is the tab order: each control goes below the ones made before it.
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const ControlLayout& layout = kLayout[i];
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
    const RECT place = ControlRect(layout);
    HWND control = CreateWindowExW(0, control_class, Wide(layout.caption).c_str(), style, place.left,
                                   place.top, place.right - place.left, place.bottom - place.top, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
                                   instance, nullptr);
    if (!control) ThrowLastError("CreateWindowExW");
    controls_[i] = control;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    if (layout.kind == ControlKind::ComboBox) SetUpList(control, layout);
    if (layout.setting && launch::Info(*layout.setting).kind == launch::SettingKind::Flag)
      SetFlag(*layout.setting, launch::Info(*layout.setting).default_value == "1");
    if (!layout.hint.empty()) AddTooltip(instance, control, layout.hint);
    const std::string_view name =
        layout.kind == ControlKind::ComboBox ? launch::Info(*layout.setting).key : std::string_view();
    annotations_->Annotate(control, name, layout.hint);
  }
  button_ = controls_[IndexOf("Button1")];
  focus_ = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
}

void Win32Window::SetUpList(HWND list, const ControlLayout& layout) {
  const launch::SettingInfo& info = launch::Info(*layout.setting);
  int selected = CB_ERR;
  for (std::string_view choice : info.choices) {
    const auto index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(choice).c_str()));
    if (choice == info.default_value) selected = static_cast<int>(index);
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  if (selected == CB_ERR) SetWindowTextW(list, Wide(info.default_value).c_str());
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
  std::wstring text = Wide(hint);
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
  // No exception may unwind through the system's frames. The frame's handlers report their own
  // errors, so one that arrives here could not be reported: end as every other path ends.
  try {
    return self->OnMessage(message, wparam, lparam);
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, Wide(error.what()).c_str(), Wide(kWindowTitle).c_str(), MB_ICONERROR | MB_OK);
  } catch (...) {
  }
  ExitProcess(0);
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lparam) == button_ && HIWORD(wparam) == BN_CLICKED) {
        events_.LaunchClicked();
        return 0;
      }
      // Enter, as the dialog manager reports it: it presses the button only when the button has
      // the focus, since there is no default button. Escape (IDCANCEL) does nothing.
      if (LOWORD(wparam) == IDOK && lparam == 0 && GetFocus() == button_) {
        events_.LaunchClicked();
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      if (header.code == NM_CUSTOMDRAW && design_size_check_boxes_ && IsCheckBox(header.hwndFrom))
        return DrawDesignSizeCheckBox(*reinterpret_cast<const NMCUSTOMDRAW*>(lparam), font_.get());
      break;
    }
    case WM_CLOSE:  // the close button, Alt+F4, the system menu's Close
      events_.CloseRequested();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE)
        RememberFocus();
      else if (!HIWORD(wparam))  // not while minimised
        RestoreFocus();
      return 0;
    case WM_SETFOCUS:  // the window itself got the focus: hand it on to its control
      RestoreFocus();
      return 0;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

Win32Toolkit::Win32Toolkit(HINSTANCE instance, int show_command)
    : instance_(instance), show_command_(show_command) {}

Win32Toolkit::~Win32Toolkit() {
  window_.reset();
  if (window_class_) UnregisterClassW(MAKEINTATOM(window_class_), instance_);
}

void Win32Toolkit::Start() {
  title_ = Wide(kWindowTitle);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  large_icon_ = static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                              GetSystemMetrics(SM_CYICON), LR_SHARED));
  small_icon_ =
      static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

View& Win32Toolkit::CreateWindow(WindowEvents& events) {
  if (!window_class_) {
    const std::wstring class_name = Wide(kWindowClass);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = Win32Window::Procedure;
    window_class.hInstance = instance_;
    window_class.hIcon = large_icon_;
    window_class.hIconSm = small_icon_;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = class_name.c_str();
    window_class_ = RegisterClassExW(&window_class);
    if (!window_class_) ThrowLastError("RegisterClassExW");
  }
  window_ = std::make_unique<Win32Window>(instance_, window_class_,
                                          title_.empty() ? Wide(kWindowTitle) : title_, events);
  return *window_;
}

void Win32Toolkit::ShowWindow() {
  HWND hwnd = window_->Handle();
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  const Point place = CentredPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                   frame.right - frame.left, frame.bottom - frame.top);
  SetWindowPos(hwnd, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  window_->Events().Showing();
  ::ShowWindow(hwnd, show_command_);
}

void Win32Toolkit::Run() {
  Win32Window* window = window_.get();
  HWND hwnd = window ? window->Handle() : nullptr;
  auto dispatch = [window, hwnd](MSG& message) {
    // The dialog manager's keys in a plain window: Tab and Shift+Tab walk the controls.
    if (!hwnd || !IsDialogMessageW(hwnd, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Whatever moved the focus (a click, a key, a program), the control that has it now is the one
    // to give it back to.
    if (window) window->RememberFocus();
  };
  MSG message{};
  while (!quit_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) return;  // WM_QUIT: the thread is told to end
    dispatch(message);
  }
  // The messages already waiting, then no more.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return;
    dispatch(message);
  }
}

void Win32Toolkit::Quit() {
  quit_ = true;
  // Wakes the loop if Quit came from outside a message it dispatched.
  if (window_) PostMessageW(window_->Handle(), WM_NULL, 0, 0);
}

ReportAnswer Win32Toolkit::ShowErrorReport(const std::string& text) {
  HWND owner = GetActiveWindow();
  const bool window_active = window_ && owner == window_->Handle();
  if (window_active) window_->RememberFocus();
  const std::wstring caption = title_.empty() ? Wide(kWindowTitle) : title_;
  const std::wstring wide_text = Wide(text);
  std::optional<ReportAnswer> answer = ShowTaskDialogReport(owner, caption, wide_text);
  if (!answer) answer = ShowOwnReportBox(owner, caption, wide_text);
  if (window_) window_->ActivateAfterBox(window_active);
  return *answer;
}

void Win32Toolkit::ShowErrorBox(const std::string& text, const std::string& caption) {
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), MB_ICONERROR | MB_OK);
}

}  // namespace ui
