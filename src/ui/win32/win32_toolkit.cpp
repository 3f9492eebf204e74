/*
 * Runs the window's life on one thread: Start prepares the common controls and icons, CreateWindow
 * registers the class and makes the window, ShowWindow places and shows it, and Run dispatches
 * messages until Quit. Start comes before CreateWindow, because the class takes its icons, and
 * ShowWindow needs the window made. The error boxes also work without a window; with one, they
 * start its controller first so that it can answer them.
 */
#include "ui/win32/win32_toolkit.h"

#include <commctrl.h>

#include <optional>
#include <utility>

#include "launch/product.h"
#include "system/win32/utf16.h"
#include "ui/layout.h"
#include "ui/win32/error_report.h"
#include "ui/win32/window.h"

namespace ui {

Win32Toolkit::Win32Toolkit(HINSTANCE instance, int show_command, std::unique_ptr<Annotations> annotations,
                           Language language)
    : instance_(instance),
      show_command_(show_command),
      title_(sys::ToUtf16(launch::kWindowTitle)),
      annotations_(std::move(annotations)),
      language_(language) {}

// The window goes first: a class cannot be unregistered while a window of it exists. The atom is 0
// when no window was ever asked for.
Win32Toolkit::~Win32Toolkit() {
  window_.reset();
  if (window_class_) UnregisterClassW(MAKEINTATOM(window_class_), instance_);
}

void Win32Toolkit::Start() {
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
  // The class is registered once and its atom reused. After a failure the atom stays 0, so another
  // call tries again.
  if (!window_class_) {
    const std::wstring class_name = sys::ToUtf16(kWindowClass);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = Win32Window::Procedure;
    window_class.hInstance = instance_;
    window_class.hIcon = large_icon_;
    window_class.hIconSm = small_icon_;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour given as a class brush needs 1 added, so that colour index 0 does not read
    // as no brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = class_name.c_str();
    window_class_ = RegisterClassExW(&window_class);
    if (!window_class_) ThrowLastError("RegisterClassExW");
  }
  window_ = std::make_unique<Win32Window>(instance_, window_class_, title_, events, *annotations_, language_);
  return *window_;
}

void Win32Toolkit::ShowWindow() {
  HWND hwnd = window_->Handle();
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  const Point place = CentredPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                   frame.right - frame.left, frame.bottom - frame.top);
  SetWindowPos(hwnd, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Showing is reported while the window is placed but still hidden; the controller starts only
  // once it has been shown.
  window_->Events().Showing();
  ::ShowWindow(hwnd, show_command_);
  window_->Controller().Start();
}

void Win32Toolkit::Run() {
  // Read once: a window made while the loop runs would get no dialog keys and no remembered focus.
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
    // A failure is -1, which a plain truth test would take for a message.
    if (got == 0 || got == -1) return;  // WM_QUIT: the thread is told to end
    dispatch(message);
  }
  // The messages already waiting, then no more.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return;
    dispatch(message);
  }
}

// Posts no WM_QUIT: the flag is looked at between messages, so the current handler finishes and
// Run then empties the queue. The flag is never reset.
void Win32Toolkit::Quit() {
  quit_ = true;
  // Wakes the loop if Quit came from outside a message it dispatched.
  if (window_) PostMessageW(window_->Handle(), WM_NULL, 0, 0);
}

ReportAnswer Win32Toolkit::ShowErrorReport(const std::string& text) {
  // A box shown before the window (Autostart) is answered with the controller too.
  if (window_) window_->Controller().Start();
  HWND owner = GetActiveWindow();
  // Has to be read before the box opens, since the box takes the activation and the focus.
  const bool window_active = window_ && owner == window_->Handle();
  if (window_active) window_->RememberFocus();
  const std::wstring wide_text = sys::ToUtf16(text);
  std::optional<ReportAnswer> answer = ShowTaskDialogReport(owner, title_, wide_text, language_);
  if (!answer) answer = ShowOwnReportBox(owner, title_, wide_text, language_);
  // Brings the window back to the front if it was active before or if no window is in front now,
  // and leaves another program's window alone.
  if (window_) window_->ActivateAfterBox(window_active);
  return *answer;
}

void Win32Toolkit::ShowErrorBox(const std::string& text, const std::string& caption) {
  if (window_) window_->Controller().Start();
  // Has no owner, so the launcher's window is not disabled meanwhile. The converted strings live
  // until the call returns.
  MessageBoxW(nullptr, sys::ToUtf16(text).c_str(), sys::ToUtf16(caption).c_str(), MB_ICONERROR | MB_OK);
}

}  // namespace ui
