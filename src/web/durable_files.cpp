// In a web page the reader's files live in memory and in the browser's storage (IndexedDB),
// which pre.js mounts at /data. A rename is durable once the storage holds it: the program waits
// for the store (the wait hands control back to the browser, see Asyncify), and a store the
// browser refuses is the write's failure.
#include "util/durable_files.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Null once every file under /data is stored, else what went wrong (to be freed).
EM_ASYNC_JS(char*, store_reader_files, (), {
  const failure = await Module['quillonStore']();
  return failure ? allocateUTF8(failure) : 0;
});

}  // namespace

namespace quillon {

std::expected<void, std::string> make_renames_durable(const std::string& directory) {
  // Only the reader's files are kept in the browser; the rest of the page's files go with it.
  if (directory != "/data" && !directory.starts_with("/data/")) return {};
  char* failure = store_reader_files();
  if (failure == nullptr) return {};
  std::string text = failure;
  std::free(failure);
  return std::unexpected(std::move(text));
}

}  // namespace quillon
