// SystemParametersInfoForDpi is declared for Windows 10 only. This file takes its type from that
// declaration and looks the function up at run time, so it sees the newer declarations; it calls
// none of them by name, and the program imports nothing that Windows Vista lacks.
#undef WINVER
#define WINVER 0x0A00
#include "ui/win32/design_look.h"

#include <vssym32.h>

#include <algorithm>

#include "ui/layout.h"

namespace ui {

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return kDesignDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

namespace {

bool GetMessageFont(LOGFONTW& font, const decltype(&::SystemParametersInfoForDpi) for_dpi = nullptr) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  const bool got = for_dpi ? for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, kDesignDpi)
                           : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  if (got) font = metrics.lfMessageFont;
  return got;
}

// The message font at its 96-DPI height on a screen of `system_dpi`. The system answers for 96 DPI
// itself where it can (Windows 10 from 1607 on); elsewhere its metrics at its own DPI are scaled
// back as it scaled them.
sys::UniqueFont CreateMessageFontAt96Dpi(int system_dpi) {
  LOGFONTW font{};
  if (system_dpi > kDesignDpi) {
    const auto for_dpi = ModuleFunction<decltype(&::SystemParametersInfoForDpi)>(
        GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi");
    if (!for_dpi || !GetMessageFont(font, for_dpi)) {
      if (!GetMessageFont(font)) return sys::UniqueFont();
      font.lfHeight = DesignDpiFontHeight(font.lfHeight, system_dpi);
      font.lfWidth = MulDiv(font.lfWidth, kDesignDpi, system_dpi);
    }
  } else if (!GetMessageFont(font)) {
    return sys::UniqueFont();
  }
  return sys::UniqueFont(CreateFontIndirectW(&font));
}

}  // namespace

sys::UniqueFont CreateMessageFont() {
  LOGFONTW font{};
  return GetMessageFont(font) ? sys::UniqueFont(CreateFontIndirectW(&font)) : sys::UniqueFont();
}

DesignLook::DesignLook() {
  const int dpi = SystemDpi();
  font_ = CreateMessageFontAt96Dpi(dpi);
  draws_check_boxes_ = dpi > kDesignDpi;
}

DesignLook::~DesignLook() { CloseTheme(); }

void DesignLook::ThemeChanged() { CloseTheme(); }

void DesignLook::CloseTheme() {
  if (theme_) functions_.close(theme_);
  theme_ = nullptr;
  theme_opened_ = false;
}

HTHEME DesignLook::Theme(HWND control) {
  if (!functions_looked_up_) {
    functions_looked_up_ = true;
    if (HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll")) {
      functions_.is_themed = ModuleFunction<decltype(&::IsAppThemed)>(uxtheme, "IsAppThemed");
      functions_.open = ModuleFunction<decltype(&::OpenThemeData)>(uxtheme, "OpenThemeData");
      functions_.open_for_dpi =
          ModuleFunction<decltype(&::OpenThemeDataForDpi)>(uxtheme, "OpenThemeDataForDpi");
      functions_.draw = ModuleFunction<decltype(&::DrawThemeBackground)>(uxtheme, "DrawThemeBackground");
      functions_.close = ModuleFunction<decltype(&::CloseThemeData)>(uxtheme, "CloseThemeData");
    }
  }
  if (!theme_opened_) {
    theme_opened_ = true;
    const ThemeFunctions& f = functions_;
    if (f.is_themed && f.is_themed() && f.open && f.draw && f.close)
      theme_ = f.open_for_dpi ? f.open_for_dpi(control, L"Button", kDesignDpi) : f.open(control, L"Button");
  }
  return theme_;
}

LRESULT DesignLook::DrawCheckBox(const NMCUSTOMDRAW& draw) {
  if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  constexpr int kBox = kCheckBoxSide;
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
  if (HTHEME theme = Theme(control)) {
    const int look = !enabled                       ? CBS_UNCHECKEDDISABLED
                     : pushed                       ? CBS_UNCHECKEDPRESSED
                     : (draw.uItemState & CDIS_HOT) ? CBS_UNCHECKEDHOT
                                                    : CBS_UNCHECKEDNORMAL;
    drawn = SUCCEEDED(functions_.draw(theme, dc, BP_CHECKBOX,
                                      look + (checked ? CBS_CHECKEDNORMAL - CBS_UNCHECKEDNORMAL : 0), &box,
                                      nullptr));
  }
  if (!drawn) {
    RECT classic = box;
    DrawFrameControl(dc, &classic, DFC_BUTTON,
                     DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0) | (pushed ? DFCS_PUSHED : 0) |
                         (enabled ? 0 : DFCS_INACTIVE));
  }

  const std::wstring caption = WindowText(control);
  const int length = static_cast<int>(caption.size());
  const HGDIOBJ previous = font_ ? SelectObject(dc, font_.get()) : nullptr;
  SIZE zero{};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  // The caption starts where the common controls put it beside their own box at 96 DPI.
  RECT text{box.right + 1 + zero.cx / 2, area.top, area.right, area.bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
  DrawTextW(dc, caption.c_str(), length, &text, kFormat);
  const bool focus_shown = (SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
  if ((draw.uItemState & CDIS_FOCUS) && focus_shown) {
    // Around the caption's line, a pixel wider on each side, as the common controls draw it.
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), length, &extent);
    const LONG line_top = area.top + (area.bottom - area.top - extent.cy) / 2;
    const RECT focus{text.left - 1, line_top, std::min<LONG>(text.left + extent.cx + 1, area.right),
                     line_top + extent.cy};
    DrawFocusRect(dc, &focus);
  }
  if (previous) SelectObject(dc, previous);
  return CDRF_SKIPDEFAULT;
}

}  // namespace ui
