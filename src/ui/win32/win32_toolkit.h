// The launcher's Windows toolkit: the window class "TVornaForm", the launcher window, the boxes and
// the message loop.
#pragma once

#include "ui/win32/win32_api.h"

#include <memory>
#include <string>

#include "ui/languages.h"
#include "ui/toolkit.h"
#include "ui/win32/annotations.h"

namespace ui {

class Win32Window;

// One per process (it registers the window class). `show_command` is the process's start-up show
// state (wWinMain's last argument), used when the window is first shown. `annotations` receives the
// controls' accessible names and descriptions (the system's service unless a test gives another).
// CreateWindow throws std::runtime_error when the system refuses the window or a control; the
// other members don't throw (but bad_alloc). The window is destroyed with the toolkit.
class Win32Toolkit final : public Toolkit {
 public:
  // The window and the error report speak `language`.
  Win32Toolkit(HINSTANCE instance, int show_command,
               std::unique_ptr<Annotations> annotations = MakeSystemAnnotations(),
               Language language = Language::English);
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  void Start() override;
  View& CreateWindow(WindowEvents& events) override;
  void ShowWindow() override;
  void Run() override;
  void Quit() override;
  ReportAnswer ShowErrorReport(const std::string& text) override;
  void ShowErrorBox(const std::string& text, const std::string& caption) override;

 private:
  HINSTANCE instance_;
  int show_command_;
  const std::wstring title_;
  HICON large_icon_ = nullptr;  // shared resource icons: the system frees them
  HICON small_icon_ = nullptr;
  ATOM window_class_ = 0;
  bool quit_ = false;
  std::unique_ptr<Annotations> annotations_;  // declared before the window, which uses it to its end
  Language language_;
  std::unique_ptr<Win32Window> window_;
};

}  // namespace ui
