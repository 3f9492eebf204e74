// The Linux launcher. It does not link Qt: the window module beside it is loaded only when a window
// or a box is needed (at once when the Autostart fast path is built off).
#include <memory>
#include <string>

#include "launch/locations.h"
#include "ui/deferred_toolkit.h"
#include "ui/program.h"
#include "ui/qt/module.h"
#include "ui/qt/module_loader.h"
#include "ui/system_host.h"

int main() {
  ui::SystemHost host;
  ui::SystemDisk disk;
  const ui::Language language = ui::ChooseLanguage(host.PreferredUiLanguages());
  return ui::RunMain(
      host, disk,
      [&host, language] {
        const std::string module_path = launch::FolderPart(host.ExecutablePath()) + ui::kQtModuleFileName;
        return ui::MakeProgramToolkit(
            [module_path, language] { return ui::LoadQtModule(module_path, language); },
            VORNA_INSTANT_AUTOSTART);
      },
      language);
}
