// Linked into every program of a sanitizer build only: the options every run starts from
// (ASAN_OPTIONS still overrides them).
//
// The leak check follows dynamic thread-local blocks through a hook on __tls_get_addr, and
// that hook sizes a block it did not see being allocated from a header this C library no
// longer writes. A block that the library's own malloc happens to place 16 bytes into a page
// then reads as a range near address zero, and the check dies scanning it. Which blocks get
// such a place changes from run to run once the GL driver is loaded by two threads at once.
// Without the hook, the blocks are still heap chunks held by the thread's own TLS area, so the
// check reaches what they hold all the same.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
