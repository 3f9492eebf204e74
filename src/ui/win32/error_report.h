// The error report's box: the system's task dialog where there is one, a box of our own otherwise.
// Both show `caption`, the error icon, `text` and the buttons "OK" (the default, access key O) and
// "Abort"; Escape and the close button answer Ok. Both are modal to `owner` (may be null) and run
// their own message loop until answered. Neither throws (but bad_alloc).
#pragma once

#include "ui/win32/win32_api.h"

#include <optional>
#include <string>

#include "ui/texts.h"
#include "ui/toolkit.h"

namespace ui {

// The report as a task dialog (comctl32 version 6, looked up at run time). Nullopt when the system
// has no task dialog or could not show it; the caller then shows ShowOwnReportBox.
// The buttons' texts are in `language`.
std::optional<ReportAnswer> ShowTaskDialogReport(HWND owner, const std::wstring& caption,
                                                 const std::wstring& text,
                                                 Language language = Language::English);

// The report as a dialog box of our own, for systems without a task dialog.
ReportAnswer ShowOwnReportBox(HWND owner, const std::wstring& caption, const std::wstring& text,
                              Language language = Language::English);

// The two buttons' texts in English, shared by both boxes; in another language the translation,
// its first letter the access key (ReportButtonText).
inline constexpr const wchar_t* kReportOkText = L"&OK";
inline constexpr const wchar_t* kReportAbortText = L"&Abort";
std::wstring ReportButtonText(Language language, Text button);

}  // namespace ui
