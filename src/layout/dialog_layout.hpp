// The dialog layout file: a list of rounded boxes, each showing the dialog lines or the
// speaker's name, whose geometry and colours name custom parameters of the scene settings so
// that dialog lines and per-character settings can restyle the box.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/diagnostics.hpp"
#include "util/files.hpp"

namespace quillon {

enum class LayoutContent : std::uint8_t { content, name };         // dialog lines, or speaker name
enum class LayoutVisibility : std::uint8_t { always, when_name };  // when-name: name not empty

// A size given as "auto" is automatic (nullopt); anything else is a parameter name.
using LayoutSize = std::optional<std::string>;

// One box. Every text field holds a custom parameter name (without a leading "$"); an empty
// name resolves to 0 or opaque black when drawn.
struct LayoutElement {
  LayoutSize width = std::string();
  LayoutSize height = std::string();
  std::string x;  // the box's centre
  std::string y;
  std::string corner;
  std::string line_width;
  std::string fill;    // background colour
  std::string stroke;  // outline and text colour
  std::string text_size;
  LayoutContent content = LayoutContent::content;
  LayoutVisibility visibility = LayoutVisibility::always;
  friend bool operator==(const LayoutElement&, const LayoutElement&) = default;
};

// Elements in file order, which is drawing order (later over earlier).
struct DialogLayout {
  std::vector<LayoutElement> elements;
  friend bool operator==(const DialogLayout&, const DialogLayout&) = default;
};

// The properties an element line may name, in the order the reference lists them.
std::span<const std::string_view> layout_property_names();

// Parses a layout file's text. Never fails: "# " lines are titles, each "## " line starts an
// element, other lines in an element are properties. Problems are warnings ("Unknown text
// content type: {}", "Unknown visibility mode: {}", "Unknown layout property: {}") and the
// layout is still used. Reading stops at the first line that is not valid UTF-8. Warnings carry
// their line in `path`.
DialogLayout parse_layout(std::string_view text, Diagnostics& diagnostics,
                          std::string_view path = {});

// Opens and parses the file; only a file that cannot be opened, or a device, is an error (its
// system text).
// A read error ends the layout where it happened, as the end of the file would.
[[nodiscard]] std::expected<DialogLayout, FileError> read_layout(const std::string& path,
                                                                 Diagnostics& diagnostics);

}  // namespace quillon
