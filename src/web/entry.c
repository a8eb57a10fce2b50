/* clang 19 names a main that takes arguments __main_argc_argv on WebAssembly, as newer C
   libraries call it; emscripten 3.1.6's runtime still calls main itself. */
int __main_argc_argv(int argc, char** argv);
int quillon_web_entry(int argc, char** argv) __asm__("main");
int quillon_web_entry(int argc, char** argv) {
  return __main_argc_argv(argc, argv);
}
