// The sanitizer's leak check leaves out what the system's libraries keep for the process: the
// D-Bus connection SDL opens for input methods is never freed by libdbus itself.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
