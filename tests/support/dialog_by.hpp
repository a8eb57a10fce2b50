// A one-block dialog built in a test, without a file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_script.hpp"

namespace quillon::test_support {

// The speaker's block of `lines`; the lines view into the dialog's own storage, as a loaded
// dialog's do.
inline DialogScript dialog_by(const std::string& speaker, const std::vector<std::string>& lines) {
  auto storage = std::make_shared<DialogStorage>();
  storage->texts = speaker;
  for (const std::string& line : lines) storage->texts += line;
  std::string_view rest = storage->texts;
  const std::string_view name = rest.substr(0, speaker.size());
  rest.remove_prefix(speaker.size());
  for (const std::string& line : lines) {
    storage->lines.push_back({.text = rest.substr(0, line.size()), .changes = {}});
    rest.remove_prefix(line.size());
  }
  DialogBlock block{.name = name, .lines = storage->lines, .trailing_changes = {}};
  return DialogScript{.blocks = {std::move(block)}, .changes = {}, .storage = std::move(storage)};
}

}  // namespace quillon::test_support
