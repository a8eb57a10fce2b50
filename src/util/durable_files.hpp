// The last step of writing a file: making a rename that put a finished file in place outlast
// the program. Each platform has its own: the desktop flushes the directory to disk, the web
// page stores its files in the browser's storage (src/web/durable_files.cpp).
#pragma once

#include <expected>
#include <string>

namespace quillon {

// Makes the renames done so far in `directory` durable; returns only once they are. A failure
// means the new file may not outlast the program (its text says why); on the desktop the file
// is on disk by then whatever the directory's flush reports, so that never fails.
[[nodiscard]] std::expected<void, std::string> make_renames_durable(const std::string& directory);

}  // namespace quillon
