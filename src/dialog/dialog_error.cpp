/*
 * Turns a dialog loading error into its message: the kind selects a row of a text table, and fmt
 * fills the row's named placeholders from the error's fields.
 */
#include <fmt/core.h>

#include <array>

#include "config/header_line.hpp"
#include "dialog/dialog_loader.hpp"
#include "util/enum_table.hpp"

namespace quillon {

namespace {

// {path}: the file; {detail}: the system's text or the change's name; {value}: the malformed
// value's own message; {limit}: kMaxSectionPath.
constexpr std::array<EnumText<DialogErrorKind>, kDialogErrorKindCount> kDialogErrorTexts{{
    {DialogErrorKind::colon_parameter_value,
     "Colon parameters are not allowed to have a value supplied"},
    {DialogErrorKind::open_failed, "Error while opening story file {path}: {detail}"},
    {DialogErrorKind::read_failed, "Error while reading story file {path}: {detail}"},
    {DialogErrorKind::subheader_without_header, "Subheader found without a matching header"},
    {DialogErrorKind::invalid_format, "Invalid dialog format"},
    {DialogErrorKind::invalid_indentation, "Invalid indentation level"},
    {DialogErrorKind::default_parameter_value, "Default parameters cannot have a value supplied"},
    {DialogErrorKind::duplicate_change, "Duplicate definition of change: {detail}"},
    {DialogErrorKind::setting_value, "{value}"},
    {DialogErrorKind::section_too_long, "Section name longer than {limit} bytes"},
    {DialogErrorKind::parameter_too_long, "Parameter name longer than {limit} bytes"},
}};
// The kind is cast straight to a row number, so the rows must follow the enum; a misplaced one
// fails at compile time.
static_assert(in_enum_order(kDialogErrorTexts, &EnumText<DialogErrorKind>::key),
              "DialogError::message indexes the table by kind");

}  // namespace

// A duplicate_change with the detail "x" gives "Duplicate definition of change: x", while
// setting_value prints only the value error's own message, or nothing if none is set. The line
// number is left out.
std::string DialogError::message() const {
  // Braces inside a path or detail are printed as they stand, since fmt does not parse arguments
  // as format text.
  return fmt::format(fmt::runtime(kDialogErrorTexts[static_cast<std::size_t>(kind)].text),
                     fmt::arg("path", path), fmt::arg("detail", detail),
                     fmt::arg("value", value_error ? value_error->message() : std::string()),
                     fmt::arg("limit", kMaxSectionPath));
}

}  // namespace quillon
