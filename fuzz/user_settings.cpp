// User settings: the input is a configuration text, then (after a line "%%") the text of a user
// settings file, then (after another "%%") menu operations, one per byte. The rows read from the
// User: keys take the file, the operations run, and the saved text must load back: the
// show-controls choice survives, no speed becomes nan, and a loaded state saved and loaded again
// stays the same.
#include "player/user_settings/user_settings.hpp"

#include <cmath>
#include <string_view>

#include "config/config_file.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace quillon;

void run_operation(UserSettings& settings, unsigned char op) {
  switch (op % 5) {
    case 0:
      settings.select_next();
      break;
    case 1:
      settings.select_previous();
      break;
    case 2:
      settings.decrease();
      break;
    case 3:
      settings.increase();
      break;
    default:
      settings.toggle_show_controls();
      break;
  }
}

bool same_values(const UserSettings& a, const UserSettings& b) {
  if (a.show_controls() != b.show_controls() || a.rows().size() != b.rows().size()) return false;
  for (std::size_t i = 0; i < a.rows().size(); ++i) {
    const float x = a.rows()[i].value;
    const float y = b.rows()[i].value;
    if (!(x == y || (std::isnan(x) && std::isnan(y)))) return false;
  }
  return true;
}

}  // namespace

int fuzz_one(std::string_view data) {
  const auto parts = fuzz::split_parts(data, "%%");
  auto config = parse_config(parts[0], "fuzz.qlx");
  if (!config) return 0;
  fuzz::DropDiagnostics diagnostics;
  const std::vector<UserSettingRow> rows = read_user_setting_rows(*config, diagnostics);
  fuzz::require(config->keys_with_prefix("User:").empty(), "every User: key is taken");

  UserSettings settings(rows);
  if (parts.size() > 1) settings.apply_file_text(parts[1]);
  if (parts.size() > 2) {
    for (const char op : parts[2]) run_operation(settings, static_cast<unsigned char>(op));
  }
  fuzz::require(rows.empty() || settings.selected() < rows.size(), "the selection is a row");
  for (const UserSettingRow& row : settings.rows()) {
    fuzz::require(!std::isnan(row.value), "no speed is nan");
  }

  UserSettings loaded(rows);
  loaded.apply_file_text(settings.file_text());
  fuzz::require(loaded.show_controls() == settings.show_controls(),
                "the saved show-controls choice loads back");
  UserSettings reloaded(rows);
  reloaded.apply_file_text(loaded.file_text());
  fuzz::require(same_values(loaded, reloaded), "a loaded state saves and loads unchanged");
  return 0;
}
