// Dialog layout text: any bytes give a layout (never an error); it has at most one element per
// "## " line and warnings go through the sink.
#include <string_view>

#include "fuzz_support.hpp"
#include "layout/dialog_layout.hpp"
#include "util/files.hpp"

int fuzz_one(std::string_view data) {
  quillon::fuzz::DropDiagnostics diagnostics;
  const quillon::DialogLayout layout = quillon::parse_layout(data, diagnostics);
  std::size_t element_lines = 0;
  for (const std::string_view line : quillon::split_lines(data)) {
    if (line.starts_with("## ")) ++element_lines;
  }
  quillon::fuzz::require(layout.elements.size() <= element_lines, "one element per \"## \" line");
  return 0;
}
