#include "layout/dialog_layout.hpp"

#include <cerrno>
#include <utility>

#include "util/unicode.hpp"

namespace quillon {
namespace {

// A leading "$" is optional in parameter names: both spellings name the same parameter.
std::string parameter_name(std::string_view text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  return std::string(text);
}

LayoutSize size_value(std::string_view text) {
  if (text == "auto") return std::nullopt;
  return parameter_name(text);
}

// The first two white-space separated values; a missing one is empty.
std::pair<std::string_view, std::string_view> two_values(std::string_view text) {
  const WhiteSplit first = split_at_white_space(text);
  const WhiteSplit second = split_at_white_space(trim_start(first.rest));
  return {first.head, second.head};
}

void apply_property(LayoutElement& element, std::string_view name, std::string_view value,
                    Diagnostics& diagnostics) {
  struct NameField {
    std::string_view property;
    std::string LayoutElement::*field;
  };
  static constexpr NameField kNameFields[] = {
      {"fill", &LayoutElement::fill},           {"stroke", &LayoutElement::stroke},
      {"corner", &LayoutElement::corner},       {"line-width", &LayoutElement::line_width},
      {"text-size", &LayoutElement::text_size},
  };
  for (const NameField& entry : kNameFields) {
    if (entry.property == name) {
      element.*entry.field = parameter_name(value);
      return;
    }
  }
  if (name == "size") {
    const auto [width, height] = two_values(value);
    element.width = size_value(width);
    element.height = size_value(height);
  } else if (name == "position") {
    const auto [x, y] = two_values(value);
    element.x = parameter_name(x);
    element.y = parameter_name(y);
  } else if (name == "text") {
    if (value == "name") {
      element.content = LayoutContent::name;
    } else {
      if (value != "content") diagnostics.report("Unknown text content type: {}", value);
      element.content = LayoutContent::content;
    }
  } else if (name == "visible") {
    if (value == "when-name") {
      element.visibility = LayoutVisibility::when_name;
    } else {
      if (value != "always") diagnostics.report("Unknown visibility mode: {}", value);
      element.visibility = LayoutVisibility::always;
    }
  } else {
    diagnostics.report("Unknown layout property: {}", name);
  }
}

}  // namespace

std::span<const std::string_view> layout_property_names() {
  static constexpr std::string_view kNames[] = {
      "text", "visible", "position", "size", "corner", "line-width", "fill", "stroke", "text-size"};
  return kNames;
}

DialogLayout parse_layout(std::string_view text, Diagnostics& diagnostics, std::string_view path) {
  DialogLayout layout;
  std::optional<LayoutElement> element;
  PlacedDiagnostics placed(diagnostics, {std::string(path)});
  for (std::string_view raw : split_lines(text)) {
    ++placed.place.line;
    if (!is_valid_utf8(raw)) break;
    const std::string_view line = trim_end(raw);
    if (line.starts_with("# ")) continue;
    if (line.starts_with("## ")) {
      if (element) layout.elements.push_back(std::move(*element));
      element.emplace();
      continue;
    }
    // Inside an element every other line is a property, a blank one too: it has an empty name
    // and draws the unknown-property warning like any other name the reader does not know.
    if (!element) continue;
    const WhiteSplit split = split_at_white_space(line);
    apply_property(*element, split.head, trim(split.rest), placed);
  }
  if (element) layout.elements.push_back(std::move(*element));
  return layout;
}

std::expected<DialogLayout, FileError> read_layout(const std::string& path,
                                                   Diagnostics& diagnostics) {
  auto text = read_file(path);
  if (!text) {
    // A device is refused like a file that cannot be opened; a directory reads as empty.
    const FileError& error = text.error();
    if (error.kind == FileErrorKind::open ||
        (error.kind == FileErrorKind::not_a_file && error.code != EISDIR)) {
      return std::unexpected(error);
    }
    return DialogLayout{};
  }
  return parse_layout(*text, diagnostics, path);
}

}  // namespace quillon
