// fontconfig keeps a few blocks from parsing its configuration files that it
// never frees; they are not the runtime's, so LeakSanitizer is told to skip
// them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
