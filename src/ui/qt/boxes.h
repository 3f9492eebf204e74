// The launcher's boxes in Qt: the error report and the plain error box. Each is modal, transient for
// `owner` (none: it stands alone), with a title and a close button only, and answered through
// interaction.h.
#pragma once

#include <string>

#include "ui/languages.h"
#include "ui/toolkit.h"

class QWidget;

namespace ui {

// The error report: "OK" (default, access key O; Escape and the close button answer it too) and
// "Abort", in `language` (the translation's first letter the access key).
ReportAnswer ShowReportBox(QWidget* owner, const std::string& text, Language language = Language::English);

// A box with an error icon, `caption`, `text` and one OK button (its text in `language`).
void ShowErrorBox(QWidget* owner, const std::string& text, const std::string& caption,
                  Language language = Language::English);

}  // namespace ui
