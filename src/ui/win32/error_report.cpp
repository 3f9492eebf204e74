/*
 * Shows an error message with two buttons in one of two ways and turns the pressed button into a
 * ReportAnswer. The first way fills a TASKDIALOGCONFIG and hands back nullopt when the system
 * cannot show it, which tells the caller to use the second. The second builds a dialog template in
 * memory; its dialog procedure gets the text and the font through an OwnBoxState, sizes the box
 * around the measured text and ends with the button's id. In both, a result other than IDABORT
 * counts as Ok.
 */
#include "ui/win32/error_report.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "system/win32/utf16.h"
#include "ui/win32/design_look.h"

namespace ui {

namespace {

using TaskDialogIndirectFunction = decltype(&::TaskDialogIndirect);

// Looked up at run time: linking it would keep the program from starting where comctl32 has no
// task dialog, which is exactly where the own box has to take over.
TaskDialogIndirectFunction FindTaskDialogIndirect() {
  // GetModuleHandleW finds the module only if it is already loaded. Otherwise the handle is null,
  // ModuleFunction answers null and the caller falls back.
  return ModuleFunction<TaskDialogIndirectFunction>(GetModuleHandleW(L"comctl32.dll"), "TaskDialogIndirect");
}

// An in-memory dialog template, so the own box needs no resource of its own.
class DialogTemplate {
 public:
  // Writes the header in the order the dialog manager reads it. `items` must equal the number of
  // Item calls that follow, and `style` must not contain DS_SETFONT, since no font fields are
  // written after the title.
  DialogTemplate(DWORD style, DWORD ex_style, WORD items, const std::wstring& title) {
    Dword(style);
    Dword(ex_style);
    words_.push_back(items);
    for (int i = 0; i < 4; ++i) words_.push_back(0);  // place and size: laid out in pixels later
    words_.push_back(0);                              // no menu
    words_.push_back(0);                              // the standard dialog class
    String(title);
  }

  // Appends one control. The header takes 11 words plus the title and its null: a title of one
  // letter makes 13, so one zero is added and the item starts at index 14.
  void Item(DWORD style, WORD id, WORD class_atom, const std::wstring& text) {
    if (words_.size() % 2) words_.push_back(0);  // items start on a DWORD boundary
    Dword(style);
    Dword(0);
    for (int i = 0; i < 4; ++i) words_.push_back(0);
    words_.push_back(id);
    // Says that the next word is a class atom and not the start of a class name.
    words_.push_back(0xFFFF);
    words_.push_back(class_atom);
    String(text);
    words_.push_back(0);  // no creation data
  }

  // Points into the vector's own storage, which a later Item may move: call it after the last one.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Dword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void String(const std::wstring& text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }

  std::vector<WORD> words_;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;
// Apart from IDOK, IDCANCEL and IDABORT, the ids that OwnBoxProcedure answers to.
constexpr WORD kIconId = 100;
constexpr WORD kTextId = 101;

// Lives in ShowOwnReportBox while the box runs. The text is borrowed; the font is owned here
// because WM_SETFONT does not hand it over and the controls need it until the box is gone.
struct OwnBoxState {
  const std::wstring* text;
  sys::UniqueFont font;
};

// Places the box's parts around the measured text, in pixels, and centres the box on its owner
// (or on the work area without one).
void LayOutOwnBox(HWND box, OwnBoxState& state) {
  constexpr int kMargin = 12;
  constexpr int kButtonWidth = 75;
  constexpr int kButtonHeight = 23;
  constexpr int kButtonGap = 6;
  constexpr int kMaxTextWidth = 480;

  HWND text = GetDlgItem(box, kTextId);
  HWND ok = GetDlgItem(box, IDOK);
  HWND abort = GetDlgItem(box, IDABORT);
  for (HWND control : {text, ok, abort})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);

  // The width is the limit for wrapping. DT_CALCRECT draws nothing and writes back the size the
  // wrapped text really takes.
  RECT measured{0, 0, kMaxTextWidth, 0};
  if (HDC dc = GetDC(text)) {
    HGDIOBJ previous = state.font ? SelectObject(dc, state.font.get()) : nullptr;
    // The flags follow the static control, which wraps words, expands tabs and, with SS_NOPREFIX,
    // shows an ampersand as it is.
    DrawTextW(dc, state.text->c_str(), -1, &measured,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(text, dc);
  }
  const int text_width = measured.right - measured.left;
  const int text_height = measured.bottom - measured.top;
  const int icon = GetSystemMetrics(SM_CXICON);
  const int content_height = std::max(icon, text_height);
  const int text_left = kMargin + icon + kMargin;
  // The second value keeps room for both buttons under a short text: 24 + 150 + 6 = 180. With a
  // 32-pixel icon and a text 300 wide, the first wins: 56 + 300 + 12 = 368.
  const int client_width =
      std::max(text_left + text_width + kMargin, 2 * kMargin + 2 * kButtonWidth + kButtonGap);
  const int buttons_top = 2 * kMargin + content_height;
  const int client_height = buttons_top + kButtonHeight + kMargin;

  MoveWindow(GetDlgItem(box, kIconId), kMargin, kMargin, icon, icon, FALSE);
  // Centres a text lower than the icon beside it: 16 pixels against 32 puts its top at 12 + 8 =
  // 20. A higher text starts at the margin.
  MoveWindow(text, text_left, kMargin + (content_height - text_height) / 2, text_width, text_height, FALSE);
  const int abort_left = client_width - kMargin - kButtonWidth;
  MoveWindow(abort, abort_left, buttons_top, kButtonWidth, kButtonHeight, FALSE);
  MoveWindow(ok, abort_left - kButtonGap - kButtonWidth, buttons_top, kButtonWidth, kButtonHeight, FALSE);

  RECT frame{0, 0, client_width, client_height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT area{};
  HWND owner = GetWindow(box, GW_OWNER);
  // A hidden owner gives no useful place, so it counts as none.
  if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &area))
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  SetWindowPos(box, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Answers TRUE only for the commands that end the box; everything else is left to the dialog
// manager.
INT_PTR CALLBACK OwnBoxProcedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<OwnBoxState*>(lparam);
      SendDlgItemMessageW(box, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)),
                          0);
      // The box is not visible yet, so the moves are never seen and need no repaint.
      LayOutOwnBox(box, *state);
      SetFocus(GetDlgItem(box, IDOK));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
        case IDCANCEL:  // Escape and the close button
          EndDialog(box, IDOK);
          return TRUE;
        case IDABORT:
          EndDialog(box, IDABORT);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

std::wstring ReportButtonText(Language language, Text button) {
  return L"&" + sys::ToUtf16(Translate(language, button));
}

std::optional<ReportAnswer> ShowTaskDialogReport(HWND owner, const std::wstring& caption,
                                                 const std::wstring& text, Language language) {
  const TaskDialogIndirectFunction task_dialog = FindTaskDialogIndirect();
  if (!task_dialog) return std::nullopt;
  const std::wstring ok = ReportButtonText(language, kReportOkButton);
  const std::wstring abort = ReportButtonText(language, kReportAbortButton);
  // The entries only point into `ok` and `abort`, which therefore have to live until the task
  // dialog returns.
  const TASKDIALOG_BUTTON buttons[] = {{IDOK, ok.c_str()}, {IDABORT, abort.c_str()}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = caption.c_str();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text.c_str();
  config.cButtons = static_cast<UINT>(std::size(buttons));
  config.pButtons = buttons;
  config.nDefaultButton = IDOK;
  int pressed = 0;
  if (FAILED(task_dialog(&config, &pressed, nullptr, nullptr))) return std::nullopt;
  // Escape and the close button come back as IDCANCEL and so read as Ok.
  return pressed == IDABORT ? ReportAnswer::Abort : ReportAnswer::Ok;
}

ReportAnswer ShowOwnReportBox(HWND owner, const std::wstring& caption, const std::wstring& text,
                              Language language) {
  DialogTemplate box(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME, 4, caption);
  box.Item(WS_CHILD | WS_VISIBLE | SS_ICON, kIconId, kStaticAtom, L"");
  box.Item(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kTextId, kStaticAtom, text);
  box.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, IDOK, kButtonAtom,
           ReportButtonText(language, kReportOkButton));
  box.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IDABORT, kButtonAtom,
           ReportButtonText(language, kReportAbortButton));
  OwnBoxState state{&text, CreateMessageFont()};
  // Returns only after EndDialog or a failure, so `state` and the template outlive the box. A
  // failure gives 0 or -1, neither of which is IDABORT.
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.Get(), owner, OwnBoxProcedure,
                                                 reinterpret_cast<LPARAM>(&state));
  // A box that could not be shown cannot be answered; going on is the safe reading (nothing ends).
  return answer == IDABORT ? ReportAnswer::Abort : ReportAnswer::Ok;
}

}  // namespace ui
