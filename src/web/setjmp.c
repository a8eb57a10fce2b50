/* The setjmp helpers clang 19 lowers setjmp/longjmp to (libpng and libjpeg report errors that
   way); emscripten 3.1.6's runtime has the older ones. Its longjmp throws with the jmp_buf's
   address, which is where these keep the label and the calling function's invocation. */
#include <stdint.h>

struct quillon_jmp_buf {
  void* func_invocation_id;
  uint32_t label;
};

void __wasm_setjmp(void* env, uint32_t label, void* func_invocation_id) {
  struct quillon_jmp_buf* jb = (struct quillon_jmp_buf*)env;
  jb->func_invocation_id = func_invocation_id;
  jb->label = label;
}

uint32_t __wasm_setjmp_test(void* env, void* func_invocation_id) {
  struct quillon_jmp_buf* jb = (struct quillon_jmp_buf*)env;
  return jb->func_invocation_id == func_invocation_id ? jb->label : 0;
}
