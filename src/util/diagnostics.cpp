#include "util/diagnostics.hpp"

#include <cstdio>

#include "util/unicode.hpp"

namespace quillon {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

void append_escape(std::string& out, std::string_view prefix, std::size_t digits, unsigned value) {
  out += prefix;
  for (std::size_t d = digits; d-- > 0;) out += kHexDigits[(value >> (4 * d)) & 0xf];
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
        append_escape(escaped, "\\x", 2, byte);
      } else {
        escaped += text[pos];
      }
      ++pos;
      continue;
    }
    // A well-formed character is taken whole: its continuation bytes (0x80 to 0xbf, as in the
    // 0x82 of "\xe2\x82\xac") are no controls of their own.
    const auto [c, length] = decode_utf8(text, pos);
    const bool malformed = length == 1;
    if (malformed && byte <= 0x9f) {
      append_escape(escaped, "\\x", 2, byte);
    } else if (!malformed && c <= 0x9f) {
      append_escape(escaped, "\\u", 4, static_cast<unsigned>(c));
    } else {
      escaped += text.substr(pos, length);
    }
    pos += length;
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
