#include "ui/win32/handles.h"

namespace ui {

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return kDesignDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

namespace {

UniqueFont CreateMessageFontAt(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  LOGFONTW& font = metrics.lfMessageFont;
  // The system scales the metrics' fonts by its DPI; undo exactly that scaling, rounding as it does.
  if (dpi > kDesignDpi) {
    font.lfHeight = MulDiv(font.lfHeight, kDesignDpi, dpi);
    font.lfWidth = MulDiv(font.lfWidth, kDesignDpi, dpi);
  }
  return UniqueFont(CreateFontIndirectW(&font));
}

}  // namespace

UniqueFont CreateMessageFont() { return CreateMessageFontAt(kDesignDpi); }

UniqueFont CreateControlFont() { return CreateMessageFontAt(SystemDpi()); }

}  // namespace ui
