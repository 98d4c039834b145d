// The reader's client side is GLib's: libatspi and GLib keep small allocations of
// their own to the end of the process (a type name, a cached string), which the
// sanitizer's leak check would count against the test. Only those two are left out.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\nleak:libatspi.so\n";
}
