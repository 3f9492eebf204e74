#include "ui/qt/module_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "launch/product.h"
#include "system/posix/handles.h"
#include "ui/qt/desktop_notification.h"
#include "ui/qt/module.h"
#include "ui/texts.h"

namespace ui {
namespace {

// The player learns it on the standard error and, started from a menu without a terminal, from the
// desktop's notifications.
// The standard error's line stays English: it goes to logs and bug reports, read by whoever looks
// after the game, whatever the player's language.
[[noreturn]] void EndWithoutModule(const char* reason, Language language) {
  const std::string_view why = reason ? reason : "unknown reason";
  const std::string text = Format(kModuleFailureText.english, {why});
  std::fprintf(stderr, "launcher: %s\n", text.c_str());
  std::fflush(stderr);
  NotifyDesktop(launch::kMessageCaption, Format(Translate(language, kModuleFailureText), {why}));
  std::_Exit(0);
}

// The language of the module's report below: the end it is given is a plain function, called at
// most once, after LoadQtModule has set this.
Language report_language = Language::English;

// The module's end where Qt cannot start in it (module.h), told the same way.
[[noreturn]] void EndWithoutPlatform(const char* platform, const char* reason) {
  if (!platform) EndWithoutModule(reason, report_language);
  const std::string text =
      std::string("Qt's platform plugin \"") + platform + "\": " + (reason ? reason : "unknown reason");
  EndWithoutModule(text.c_str(), report_language);
}

// The module's toolkit together with the library that holds its code.
class ModuleToolkit final : public Toolkit {
 public:
  explicit ModuleToolkit(sys::UniqueLibrary library) : library_(std::move(library)) {}

  std::unique_ptr<Toolkit>& Inner() { return toolkit_; }

  void Start() override { toolkit_->Start(); }
  View& CreateWindow(WindowEvents& events) override { return toolkit_->CreateWindow(events); }
  void ShowWindow() override { toolkit_->ShowWindow(); }
  void Run() override { toolkit_->Run(); }
  void Quit() override { toolkit_->Quit(); }
  ReportAnswer ShowErrorReport(const std::string& text) override { return toolkit_->ShowErrorReport(text); }
  void ShowErrorBox(const std::string& text, const std::string& caption) override {
    toolkit_->ShowErrorBox(text, caption);
  }

 private:
  // Given back after the toolkit has gone (members end in reverse order). Qt's libraries cannot be
  // unloaded once an application has run; the module was opened with RTLD_NODELETE, so this only
  // gives the handle back.
  sys::UniqueLibrary library_;
  std::unique_ptr<Toolkit> toolkit_;
};

}  // namespace

std::unique_ptr<Toolkit> LoadQtModule(const std::string& path, Language language) {
  sys::UniqueLibrary library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!library) EndWithoutModule(dlerror(), language);
  void* const handle = library.get();
  auto toolkit = std::make_unique<ModuleToolkit>(std::move(library));
  dlerror();
  void* entry = dlsym(handle, kQtModuleEntry);
  if (!entry) EndWithoutModule(dlerror(), language);
  report_language = language;
  reinterpret_cast<CreateQtToolkitFunction>(entry)(toolkit->Inner(), &EndWithoutPlatform, language);
  if (!toolkit->Inner()) EndWithoutModule("the module created no toolkit", language);
  return toolkit;
}

}  // namespace ui
