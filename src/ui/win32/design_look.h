// The window's look on a screen of any DPI. The window keeps its designed pixels everywhere, so
// above 96 DPI the system's larger font and check box would no longer fit them: its controls use
// the system's user-interface font at the pixel height it has at 96 DPI, and its check boxes are
// drawn with the 96-DPI box. At 96 DPI the look is the system's own.
#pragma once

#include "ui/win32/win32_api.h"
// After windows.h.
#include <commctrl.h>
#include <uxtheme.h>

#include "system/win32/handles.h"

namespace ui {

// The side of the check box the window's check boxes show (the system's at 96 DPI).
inline constexpr int kCheckBoxSide = 13;

// The system's DPI as this system-DPI-aware process sees it (kDesignDpi when the system does not
// answer); never throws.
int SystemDpi();

// The font the system uses for message boxes (the non-client metrics' message font) at the
// system's size: the font of the boxes. Null when the system does not answer; never throws.
sys::UniqueFont CreateMessageFont();

// The look of one window, made before its controls and kept as long as they exist. Never throws
// (but bad_alloc).
class DesignLook {
 public:
  DesignLook();
  ~DesignLook();
  DesignLook(const DesignLook&) = delete;
  DesignLook& operator=(const DesignLook&) = delete;

  // The font of the window's controls: the message font's face at its 96-DPI pixel height. Null
  // when the system does not answer.
  HFONT ControlFont() const { return font_.get(); }

  // Whether the window draws its check boxes itself (above 96 DPI): it then answers each check box's
  // NM_CUSTOMDRAW with DrawCheckBox.
  bool DrawsCheckBoxesAt96Dpi() const { return draws_check_boxes_; }

  // Draws the check box of `draw` as the system draws it at 96 DPI: the visual style's box where a
  // style is active (the classic box otherwise), the caption in the control font, and the focus
  // rectangle when the focus is shown. Answers the custom draw's result.
  LRESULT DrawCheckBox(const NMCUSTOMDRAW& draw);

  // WM_THEMECHANGED: the visual style was switched on, off or to another; the next paint follows it.
  void ThemeChanged();

 private:
  // The visual style's functions, looked up once from the module that the common controls loaded
  // for it: where it is not loaded there is no style to follow, and the program keeps no import of it.
  struct ThemeFunctions {
    decltype(&::IsAppThemed) is_themed = nullptr;
    decltype(&::OpenThemeData) open = nullptr;
    decltype(&::OpenThemeDataForDpi) open_for_dpi = nullptr;  // Windows 10 from 1703 on
    decltype(&::DrawThemeBackground) draw = nullptr;
    decltype(&::CloseThemeData) close = nullptr;
  };
  // The style's data for buttons at 96 DPI, opened at the first paint after a change; null
  // without a style.
  HTHEME Theme(HWND control);
  void CloseTheme();

  sys::UniqueFont font_;
  bool draws_check_boxes_;
  bool functions_looked_up_ = false;
  ThemeFunctions functions_;
  bool theme_opened_ = false;
  HTHEME theme_ = nullptr;
};

}  // namespace ui
