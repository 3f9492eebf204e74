#include "ui/win32/handles.h"

namespace ui {

UniqueFont CreateMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  return UniqueFont(CreateFontIndirectW(&metrics.lfMessageFont));
}

}  // namespace ui
