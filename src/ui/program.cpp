#include "ui/program.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "launch/product.h"
#include "ui/barrier.h"
#include "ui/form.h"
#include "ui/texts.h"

namespace ui {

std::string ErrorReportText(std::string_view message, Language language) {
  std::string text(message);
  if (!text.empty() && text.back() != '.') text += '.';
  text += "\r\n\r\n";
  text += Translate(language, kReportIgnoreSentence);
  text += "\r\n";
  text += Translate(language, kReportAbortSentence);
  return text;
}

namespace {

class Frame : public WindowEvents {
 public:
  Frame(Toolkit& toolkit, ProgramHost& host, SettingsDisk& disk, Language language)
      : toolkit_(toolkit), host_(host), disk_(disk), language_(language) {}

  // The form's boxes are the toolkit's.
  void CreateForm(View& view) {
    form_.emplace(view, host_, toolkit_, disk_, language_);
    Guarded([this] { form_->FormCreate(); });
  }

  void Showing() override {
    Guarded([this] {
      if (form_) form_->FormShow();
    });
  }

  // Input may reach the window while a handler waits in a box's loop or after the run was told to
  // end (the loop's last pass handles what is already waiting, a bounced click among it): a close
  // or a launch then begins only where it cannot run twice.
  void CloseRequested() override {
    if (closing_ || ending_) return;
    closing_ = true;
    CloseAction action = CloseAction::Free;
    const bool closed = Guarded([this, &action] {
      if (form_) form_->FormClose(action);
    });
    closing_ = false;
    // A close whose handler raised is abandoned: the window stays and a later close tries again.
    if (closed && action == CloseAction::Free) {
      ending_ = true;
      toolkit_.Quit();
    }
  }

  void LaunchClicked() override {
    if (launching_ || closing_ || ending_) return;
    launching_ = true;
    Guarded([this] {
      if (form_) form_->Button1Click();
    });
    launching_ = false;
  }

 private:
  // Runs `handler`; answers whether it returned without raising.
  template <typename Handler>
  bool Guarded(Handler&& handler) {
    try {
      handler();
      return true;
    } catch (const std::exception& error) {
      Report(error.what());
      return false;
    }
  }

  void Report(const char* message) {
    // A second error while a report is open: no second report, the program ends.
    if (report_open_) host_.ExitNow();
    report_open_ = true;
    ReportAnswer answer = ReportAnswer::Abort;
    try {
      answer = toolkit_.ShowErrorReport(ErrorReportText(message, language_));
    } catch (const std::exception&) {
      host_.ExitNow();
    }
    report_open_ = false;
    if (answer == ReportAnswer::Abort) host_.ExitNow();
  }

  Toolkit& toolkit_;
  ProgramHost& host_;
  SettingsDisk& disk_;
  Language language_;
  std::optional<TVornaForm> form_;
  bool report_open_ = false;
  bool closing_ = false;    // the close handler runs
  bool launching_ = false;  // the launch handler runs (and may close the window)
  bool ending_ = false;     // the close succeeded: the loop handles what is waiting and ends
};

}  // namespace

int RunProgram(Toolkit& toolkit, ProgramHost& host, SettingsDisk& disk, Language language) {
  if (!host.IsFirstInstance(std::string(launch::kInstanceName))) {
    host.Beep();
    return 0;
  }
  toolkit.Start();
  Frame frame(toolkit, host, disk, language);
  View& view = toolkit.CreateWindow(frame);
  frame.CreateForm(view);
  toolkit.ShowWindow();
  toolkit.Run();
  return 0;
}

int RunMain(ProgramHost& host, SettingsDisk& disk,
            const std::function<std::unique_ptr<Toolkit>()>& make_toolkit, Language language) noexcept {
  std::unique_ptr<Toolkit> toolkit;
  std::string message;
  if (RunCaught(
          [&] {
            toolkit = make_toolkit();
            RunProgram(*toolkit, host, disk, language);
          },
          &message))
    return 0;
  // Nothing to go on with, but the user learns why: in a box where one can be shown, else where a
  // program started from a terminal or a desktop's log says it.
  const char* text = message.empty() ? "unknown error" : message.c_str();
  if (!toolkit || !RunCaught([&] { toolkit->ShowErrorBox(text, std::string(launch::kWindowTitle)); })) {
    std::fputs("launcher: ", stderr);
    std::fputs(text, stderr);
    std::fputs("\n", stderr);
  }
  return 0;
}

}  // namespace ui
