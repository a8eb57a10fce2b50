#include <fmt/core.h>

#include "config/header_line.hpp"
#include "dialog/dialog_loader.hpp"

namespace quillon {

std::string DialogError::message() const {
  using Kind = DialogErrorKind;
  switch (kind) {
    case Kind::colon_parameter_value:
      return "Colon parameters are not allowed to have a value supplied";
    case Kind::open_failed:
      return fmt::format("Error while opening story file {}: {}", path, detail);
    case Kind::read_failed:
      return fmt::format("Error while reading story file {}: {}", path, detail);
    case Kind::subheader_without_header:
      return "Subheader found without a matching header";
    case Kind::invalid_format:
      return "Invalid dialog format";
    case Kind::invalid_indentation:
      return "Invalid indentation level";
    case Kind::default_parameter_value:
      return "Default parameters cannot have a value supplied";
    case Kind::duplicate_change:
      return fmt::format("Duplicate definition of change: {}", detail);
    case Kind::setting_value:
      return value_error ? value_error->message() : std::string();
    case Kind::section_too_long:
      return fmt::format("Section name longer than {} bytes", kMaxSectionPath);
    case Kind::parameter_too_long:
      return fmt::format("Parameter name longer than {} bytes", kMaxSectionPath);
  }
  return {};
}

}  // namespace quillon
