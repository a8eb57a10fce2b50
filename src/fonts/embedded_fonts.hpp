// The eight built-in fonts, compiled into the binary from resources/ (see CMakeLists.txt).
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace quillon {

struct EmbeddedFont {
  std::string_view file;  // "resources/DejaVuSans.ttf", as named in messages
  std::span<const unsigned char> bytes;
};

// In slot order: default, default bold, default italic, default bold italic, mono, mono bold,
// mono italic, mono bold italic.
const std::array<EmbeddedFont, 8>& embedded_fonts();

}  // namespace quillon
