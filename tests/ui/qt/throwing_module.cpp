// A window module whose toolkit raises from everything it is asked (a window that cannot be made,
// and no box to say so), behind the module's own boundary guard.
#include <memory>
#include <stdexcept>

#include "ui/qt/module.h"
#include "ui/qt/qt_support.h"

namespace {

class ThrowingToolkit final : public ui::Toolkit {
 public:
  void Start() override { Fail(); }
  ui::View& CreateWindow(ui::WindowEvents&) override { Fail(); }
  void ShowWindow() override { Fail(); }
  void Run() override { Fail(); }
  void Quit() override { Fail(); }
  ui::ReportAnswer ShowErrorReport(const std::string&) override { Fail(); }
  void ShowErrorBox(const std::string&, const std::string&) override { Fail(); }

 private:
  [[noreturn]] static void Fail() { throw std::runtime_error("the display refused the window"); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void VornaCreateQtToolkit(
    std::unique_ptr<ui::Toolkit>& toolkit, ui::EndWithoutWindowFunction, ui::Language) {
  toolkit = std::make_unique<ui::GuardedToolkit>(std::make_unique<ThrowingToolkit>());
}
