// The Linux launcher. It does not link Qt: the window module beside it is loaded only when a window
// or a box is needed.
#include "launch/locations.h"
#include "ui/program.h"
#include "ui/qt/deferred_toolkit.h"
#include "ui/qt/module.h"
#include "ui/qt/module_loader.h"
#include "ui/system_host.h"

int main() {
  ui::SystemHost host;
  const std::string module_path = launch::FolderPart(host.ExecutablePath()) + ui::kQtModuleFileName;
  ui::DeferredToolkit toolkit([&module_path] { return ui::LoadQtModule(module_path); });
  return ui::RunProgram(toolkit, host);
}
