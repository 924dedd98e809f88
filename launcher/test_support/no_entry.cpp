// A library without the application entry, for the launcher's tests.

extern "C" __attribute__((visibility("default"))) int ilvaran_something_else() { return 0; }
