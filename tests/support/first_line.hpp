// The first line of a dialog, which is how tests tell loaded dialogs apart.
#pragma once

#include <string>

#include "dialog/dialog_script.hpp"

namespace quillon::test_support {

// The text of the first block's first line; "<none>" for a dialog without one, so a comparison
// with the expected lines fails instead of reading past the end.
inline std::string first_line(const DialogScript& dialog) {
  if (dialog.blocks.empty() || dialog.blocks.front().lines.empty()) return "<none>";
  return std::string(dialog.blocks.front().lines.front().text);
}

}  // namespace quillon::test_support
