// The Windows program: the program frame over the Win32 toolkit and the system's services. The
// toolkit is started only when a window or a box is needed (at once when the Autostart fast path
// is built off), so an Autostart run that finds its game registers no class and makes no window.
#include <exception>
#include <memory>
#include <string>

#include "launch/product.h"
#include "ui/deferred_toolkit.h"
#include "ui/program.h"
#include "ui/system_host.h"
#include "ui/win32/win32_toolkit.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  ui::SystemHost host;
  ui::SystemDisk disk;
  const std::unique_ptr<ui::Toolkit> toolkit = ui::MakeProgramToolkit(
      [instance, show_command]() -> std::unique_ptr<ui::Toolkit> {
        return std::make_unique<ui::Win32Toolkit>(instance, show_command);
      },
      VORNA_INSTANT_AUTOSTART);
  try {
    return ui::RunProgram(*toolkit, host, disk);
  } catch (const std::exception& error) {
    // The window could not be made: nothing to go on with, but the user learns why.
    toolkit->ShowErrorBox(error.what(), std::string(launch::kWindowTitle));
    return 0;
  }
}
