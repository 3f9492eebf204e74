// What every part of the Qt window module shares: texts into Qt, the guard around everything that
// Qt calls back, and the same guard at the module's boundary.
#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ui/barrier.h"
#include "ui/toolkit.h"

namespace ui {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs a Qt slot or event handler. The frame's handlers report their own errors and throw nothing;
// anything that still arrives here would otherwise unwind through Qt, which cannot survive it, so
// the program ends the way the error report's Abort ends it: at once, with exit code 0.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  std::string message;
  if (RunCaught(handler, &message)) return;
  std::fprintf(stderr, "launcher: %s\n", message.empty() ? "unknown error" : message.c_str());
  std::_Exit(0);
}

// The module's toolkit as the launcher gets it. No exception can cross the module's boundary: the
// launcher carries a C++ run time of its own, whose unwinder cannot go through the module's frames
// (it ends the process with a crash). So each call runs inside Guarded, and an error that leaves
// one ends the program as Guarded does.
class GuardedToolkit final : public Toolkit {
 public:
  explicit GuardedToolkit(std::unique_ptr<Toolkit> toolkit) : toolkit_(std::move(toolkit)) {}

  void Start() override {
    Guarded([this] { toolkit_->Start(); });
  }
  View& CreateWindow(WindowEvents& events) override {
    View* view = nullptr;
    Guarded([&] { view = &toolkit_->CreateWindow(events); });
    return *view;
  }
  void ShowWindow() override {
    Guarded([this] { toolkit_->ShowWindow(); });
  }
  void Run() override {
    Guarded([this] { toolkit_->Run(); });
  }
  void Quit() override {
    Guarded([this] { toolkit_->Quit(); });
  }
  ReportAnswer ShowErrorReport(const std::string& text) override {
    ReportAnswer answer = ReportAnswer::Abort;
    Guarded([&] { answer = toolkit_->ShowErrorReport(text); });
    return answer;
  }
  void ShowErrorBox(const std::string& text, const std::string& caption) override {
    Guarded([&] { toolkit_->ShowErrorBox(text, caption); });
  }

 private:
  std::unique_ptr<Toolkit> toolkit_;
};

}  // namespace ui
