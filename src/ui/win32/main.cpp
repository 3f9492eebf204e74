// The Windows program: the program frame over the Win32 toolkit and the system's services.
#include <exception>
#include <string>

#include "ui/layout.h"
#include "ui/program.h"
#include "ui/system_host.h"
#include "ui/win32/win32_toolkit.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  ui::SystemHost host;
  ui::Win32Toolkit toolkit(instance, show_command);
  try {
    return ui::RunProgram(toolkit, host);
  } catch (const std::exception& error) {
    // The window could not be made: nothing to go on with, but the user learns why.
    toolkit.ShowErrorBox(error.what(), std::string(ui::kWindowTitle));
    return 0;
  }
}
