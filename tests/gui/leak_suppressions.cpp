// What LeakSanitizer, when the tests are built with it, is not to report: fontconfig keeps
// caches for the life of the process that it takes for leaks when the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
