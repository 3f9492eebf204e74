// The launcher window: its twelve controls built from the layout table with their tooltips and
// annotations, the focus kept as the dialog manager keeps a dialog's, and its window procedure.
#pragma once

#include "ui/win32/win32_api.h"

#include <array>
#include <string>

#include "system/win32/handles.h"
#include "ui/languages.h"
#include "ui/layout.h"
#include "ui/toolkit.h"
#include "ui/view.h"
#include "ui/win32/annotations.h"
#include "ui/win32/controller_input.h"
#include "ui/win32/design_look.h"

namespace ui {

class Win32Window final : public View {
 public:
  // Creates the hidden window of the registered class `window_class` (whose procedure is Procedure)
  // and its controls holding the designed defaults. The controls are annotated through
  // `annotations`, which must outlive the window; their annotations are cleared when the window is
  // destroyed. Captions and hints are in `language`; a caption wider than its designed control
  // widens it into its room (FittedWidth, layout.h), measured in the window's font. Throws
  // std::runtime_error when the system refuses the window or a control.
  Win32Window(HINSTANCE instance, ATOM window_class, const std::wstring& title, WindowEvents& events,
              Annotations& annotations, Language language);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  bool Flag(launch::Setting setting) const override;
  void SetFlag(launch::Setting setting, bool checked) override;
  std::string Text(launch::Setting setting) const override;
  void SetText(launch::Setting setting, const std::string& text) override;
  bool Enabled() const override { return IsWindowEnabled(hwnd_); }
  void SetEnabled(bool enabled) override;
  void SetLaunchEnabled(bool enabled) override { EnableWindow(controls_[kLaunchButton], enabled); }
  void Close() override { events_.CloseRequested(); }

  HWND Handle() const { return hwnd_; }
  WindowEvents& Events() { return events_; }
  ControllerInput& Controller() { return controller_; }
  // The drop-down list that has the focus (or holds the text field that has it); none: nullptr.
  HWND FocusedList() const;

  // The dialog manager's care of the focus, for this plain window: the control that has the focus
  // is remembered whenever it may be lost (after every message the loop dispatches, when the window
  // is deactivated or disabled) and gets it back when the window is activated or focused.
  void RememberFocus();
  // After a box of ours was closed: the window is active again, as after a dialog's modal box,
  // when it was active before or when the box left no window active.
  void ActivateAfterBox(bool was_active);

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  HWND Control(launch::Setting setting) const { return controls_[ControlIndex(setting)]; }
  bool IsCheckBox(HWND control) const;
  void BuildControls(HINSTANCE instance);
  // What each control's caption (in the window's language) needs of its width; 0: nothing.
  std::array<int, kLayout.size()> CaptionNeeds() const;
  void SetUpList(HWND list, const ControlLayout& layout, const std::string& text);
  void AddTooltip(HINSTANCE instance, HWND control, std::string_view hint);
  void ClearAnnotations();
  void RestoreFocus();
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

  WindowEvents& events_;
  Annotations& annotations_;
  Language language_;
  DesignLook look_;  // declared before the window: it outlives the controls that draw with it
  HWND hwnd_ = nullptr;
  std::array<HWND, kLayout.size()> controls_{};  // children (and tooltips owned) of the window
  HWND focus_ = nullptr;  // the control that gets the focus back when the window is activated
  bool active_before_disabled_ = false;
  ControllerInput controller_{*this};
  // Last, so that it goes first, also when the constructor throws: the window's last messages (a
  // deactivation, WM_DESTROY clearing the annotations, a timer) reach a whole object, and
  // WM_NCDESTROY detaches the object before any other member goes.
  sys::UniqueWindow window_;
};

}  // namespace ui
