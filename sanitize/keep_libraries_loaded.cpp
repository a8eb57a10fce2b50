// Linked into every program of a sanitizer build only. SDL and the GL driver unload libraries
// (the Mesa driver, LLVM, the bus client) before the program ends; memory that their globals
// still held then looks leaked, from frames the leak report can no longer name. Keeping every
// library loaded leaves their globals in view of the leak check, so it reports only memory
// that nothing holds any more. Unloading nothing is harmless in a program that is ending.
extern "C" int dlclose(void*) {
  return 0;
}
