// Order file text: every non-blank line up to the first one that is not UTF-8 is a path to
// walk, trimmed, which joins the story path (or stands for itself when absolute).
#include <string_view>

#include "story/ordered_story.hpp"
#include "story_fuzz.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/unicode.hpp"

using quillon::fuzz::check;

int fuzz_one(std::string_view data) {
  const auto lines = quillon::parse_order_file(data);
  const std::size_t line_count = quillon::split_lines(data).size();
  check(lines.paths.size() <= line_count, "no more paths than lines");
  check(lines.invalid_line <= line_count, "the invalid line exists");
  for (const std::string_view path : lines.paths) {
    check(!path.empty() && quillon::trim(path) == path, "paths are trimmed and not empty");
    check(quillon::is_valid_utf8(path), "paths are UTF-8");
    const std::string joined = quillon::join_path("story", path);
    check(joined.ends_with(path), "the joined path ends with the line");
  }
  return 0;
}
