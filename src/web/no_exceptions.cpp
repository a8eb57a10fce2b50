// The C++ runtime of the web build has no exceptions; what would throw one ends the program
// with a message instead (in the desktop build only an allocation of a picture's pixels that
// fails throws, and is caught; in the browser memory grows until the page's limit).
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

extern "C" {

void* __cxa_allocate_exception(std::size_t size) noexcept {
  return std::malloc(size);
}

[[noreturn]] void __cxa_throw(void*, std::type_info* type, void (*)(void*)) {
  std::fprintf(stderr, "quillon: unexpected %s; the program stops\n",
               type != nullptr ? type->name() : "exception");
  std::abort();
}
}
