#include "util/diagnostics.hpp"

#include <cstdio>

namespace quillon {

std::string escape_control_characters(std::string_view text) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
      escaped += "\\x";
      escaped += kHexDigits[byte >> 4];
      escaped += kHexDigits[byte & 0xf];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

void StderrDiagnostics::line(std::string text) {
  // A line of ours never holds a control character; one that does carries input, which must
  // not move the cursor, retitle the window or ring the bell of the reader's terminal.
  text = escape_control_characters(text);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace quillon
