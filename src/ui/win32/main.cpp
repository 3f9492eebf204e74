// The Windows program: the program frame over the Win32 toolkit and the system's services. The
// toolkit is started only when a window or a box is needed (at once when the Autostart fast path
// is built off), so an Autostart run that finds its game registers no class and makes no window.
#include "ui/win32/win32_api.h"

#include <memory>

#include "system/win32/system_library.h"
#include "ui/deferred_toolkit.h"
#include "ui/program.h"
#include "ui/system_host.h"
#include "ui/win32/win32_toolkit.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // First, before anything loads a library: no DLL of the launcher's folder is to be loaded.
  sys::KeepDllSearchInSystemFolder();
  ui::SystemHost host;
  ui::SystemDisk disk;
  const ui::Language language = ui::ChooseLanguage(host.PreferredUiLanguages());
  return ui::RunMain(
      host, disk,
      [instance, show_command, language] {
        return ui::MakeProgramToolkit(
            [instance, show_command, language]() -> std::unique_ptr<ui::Toolkit> {
              return std::make_unique<ui::Win32Toolkit>(instance, show_command, ui::MakeSystemAnnotations(),
                                                        language);
            },
            VORNA_INSTANT_AUTOSTART);
      },
      language);
}
