// Some other shared library under the module's file name (a user's mistake, a broken package):
// it loads, but offers none of the module's entry points.
extern "C" __attribute__((visibility("default"))) int VesmoUnrelatedLibrary() { return 1; }
