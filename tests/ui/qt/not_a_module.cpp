// A shared library that is not the window module: it lacks the module's entry point.
extern "C" __attribute__((visibility("default"))) int VornaSomethingElse() { return 0; }
