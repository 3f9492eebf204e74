// The launcher's terminate handler. The C++ run time's default one writes the active exception's
// demangled type to the standard error stream, which a windowed program does not have; it drags
// the demangler and the whole printf machinery into the executable (about 77 KB of the 32-bit
// file). The launcher's own code never lets an exception escape (the window procedure, the
// XInput thread and RunMain catch everything, ui/barrier.h), so this only ever runs on a fault:
// end as the default one ends, without the text nobody could read.
#include <cstdlib>

namespace __gnu_cxx {

// Replaces the run time's definition of the same name (the linker takes the program's own
// definition and never loads the library's member for it).
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
