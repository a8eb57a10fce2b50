// Order file text: every non-blank line up to the first one that is not UTF-8 is a path to
// walk, trimmed, which joins the story path (or stands for itself when absolute).
#include <string_view>

#include "fuzz_support.hpp"
#include "story/ordered_story.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/unicode.hpp"

using quillon::fuzz::require;

int fuzz_one(std::string_view data) {
  const auto lines = quillon::parse_order_file(data);
  const std::size_t line_count = quillon::split_lines(data).size();
  require(lines.paths.size() <= line_count, "no more paths than lines");
  require(lines.invalid_line <= line_count, "the invalid line exists");
  for (const std::string_view path : lines.paths) {
    require(!path.empty() && quillon::trim(path) == path, "paths are trimmed and not empty");
    require(quillon::is_valid_utf8(path), "paths are UTF-8");
    const std::string joined = quillon::join_path("story", path);
    require(joined.ends_with(path), "the joined path ends with the line");
  }
  return 0;
}
