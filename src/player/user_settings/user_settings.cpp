#include "player/user_settings/user_settings.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <utility>

#include "util/files.hpp"
#include "util/numbers.hpp"
#include "util/unicode.hpp"

namespace quillon {
namespace {

constexpr std::array<std::string_view, kUserSettingKindCount> kSettingNames{
    "letter-speed", "line-speed", "select-speed", "auto-speed", "show-controls", "sound-volume"};

// The reader's switches that no row offers, written after the rows when on.
// A factor from the file as a scale in percent: the nearest step, within the bounds.
int text_scale_from_factor(float factor) {
  const float steps = std::round(factor * 100.0f / static_cast<float>(kTextScaleStep));
  const float clamped = std::clamp(steps, static_cast<float>(kMinTextScale / kTextScaleStep),
                                   static_cast<float>(kMaxTextScale / kTextScaleStep));
  return static_cast<int>(clamped) * kTextScaleStep;
}

constexpr std::string_view kPrefix = "User:";

// Steps of the range rows, added in 32-bit floats.
constexpr float kRangeStep = 0.1f;
// How near a value must be to a preset to count as that preset in the menu.
constexpr float kPresetTolerance = 0.001f;

std::vector<std::string_view> white_space_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  text = trim_start(text);
  while (!text.empty()) {
    const WhiteSplit split = split_at_white_space(text);
    pieces.push_back(split.head);
    text = trim_start(split.rest);
  }
  return pieces;
}

std::optional<SettingOptions> parse_options(std::string_view name, std::string_view value,
                                            Diagnostics& diagnostics) {
  if (const std::size_t dots = value.find(".."); dots != std::string_view::npos) {
    const std::string_view min_text = value.substr(0, dots);
    const std::string_view max_text = value.substr(dots + 2);
    const auto min = parse_f32(min_text);
    if (!min) {
      diagnostics.report("Invalid range min for {}: {}", name, min_text);
      return std::nullopt;
    }
    const auto max = parse_f32(max_text);
    if (!max) {
      diagnostics.report("Invalid range max for {}: {}", name, max_text);
      return std::nullopt;
    }
    // Clamping into such a range has no meaningful result, so the key is refused here.
    if (std::isnan(*min) || std::isnan(*max) || *min > *max) {
      diagnostics.report("Invalid range for {}: {}", name, value);
      return std::nullopt;
    }
    return Range{*min, *max};
  }
  Presets presets;
  for (std::string_view piece : white_space_pieces(value)) {
    // A nan preset is refused like a nan bound: chosen in the menu or nearest to a loaded
    // value, it would make every timing it divides nan.
    const auto preset = parse_f32(piece);
    if (!preset || std::isnan(*preset)) {
      diagnostics.report("Invalid presets for {}: {}", name, value);
      return std::nullopt;
    }
    presets.values.push_back(*preset);
  }
  if (presets.values.empty()) {
    diagnostics.report("Empty presets for {}", name);
    return std::nullopt;
  }
  return presets;
}

// The first preset within the tolerance of the value.
std::optional<std::size_t> matching_preset(const Presets& presets, float value) {
  for (std::size_t i = 0; i < presets.values.size(); ++i) {
    if (std::fabs(presets.values[i] - value) < kPresetTolerance) return i;
  }
  return std::nullopt;
}

// The preset nearest to the value; the earlier one wins a tie.
float nearest_preset(const Presets& presets, float value) {
  std::size_t best = 0;
  float best_distance = std::fabs(presets.values[0] - value);
  for (std::size_t i = 1; i < presets.values.size(); ++i) {
    const float distance = std::fabs(presets.values[i] - value);
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return presets.values[best];
}

// A settings file is a few short lines; a longer file is not one.
constexpr std::size_t kLargestSettingsFile = std::size_t{1} << 20;

// Whether the text is what a user settings file holds: every line that is not blank a name, a
// space and a number.
bool reads_as_settings_file(std::string_view text) {
  if (!is_valid_utf8(text)) return false;
  for (std::string_view raw : split_lines(text)) {
    const std::string_view line = trim(raw);
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    if (space == 0 || space == std::string_view::npos || !parse_f32(line.substr(space + 1))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view user_setting_name(UserSettingKind kind) {
  return kSettingNames[static_cast<std::size_t>(kind)];
}

std::optional<UserSettingKind> find_user_setting(std::string_view name) {
  for (std::size_t i = 0; i < kSettingNames.size(); ++i) {
    if (kSettingNames[i] == name) return static_cast<UserSettingKind>(i);
  }
  return std::nullopt;
}

float UserSettings::value(UserSettingKind kind) const {
  for (const UserSettingRow& row : rows_) {
    if (row.kind == kind) return row.value;
  }
  return 1.0f;
}

float UserSettings::sound_gain() const {
  if (muted_) return 0.0f;
  // Also a negative or infinite value of an author's row: no sound plays inverted or unbounded.
  return std::clamp(value(UserSettingKind::sound_volume), 0.0f, 1.0f);
}

UserSettingRow* UserSettings::first_row(UserSettingKind kind) {
  for (UserSettingRow& row : rows_) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

void UserSettings::select_next() {
  if (rows_.empty()) return;
  selected_ = (selected_ + 1) % rows_.size();
}

void UserSettings::select_previous() {
  if (rows_.empty()) return;
  selected_ = (selected_ + rows_.size() - 1) % rows_.size();
}

void UserSettings::select(std::size_t row) {
  if (row < rows_.size()) selected_ = row;
}

void UserSettings::decrease() {
  if (rows_.empty()) return;
  UserSettingRow& row = rows_[selected_];
  if (row.kind == UserSettingKind::show_controls) {
    toggle_show_controls();
  } else if (const auto* range = std::get_if<Range>(&row.options)) {
    const float stepped = row.value - kRangeStep;
    row.value = std::isnan(stepped) || stepped < range->min ? range->min : stepped;
  } else {
    const auto& presets = std::get<Presets>(row.options);
    const auto match = matching_preset(presets, row.value);
    if (match && *match > 0) row.value = presets.values[*match - 1];
  }
}

void UserSettings::increase() {
  if (rows_.empty()) return;
  UserSettingRow& row = rows_[selected_];
  if (row.kind == UserSettingKind::show_controls) {
    toggle_show_controls();
  } else if (const auto* range = std::get_if<Range>(&row.options)) {
    const float stepped = row.value + kRangeStep;
    row.value = std::isnan(stepped) || stepped > range->max ? range->max : stepped;
  } else {
    // A value that matches no preset moves on as if it were the first preset.
    const auto& presets = std::get<Presets>(row.options);
    const std::size_t next = matching_preset(presets, row.value).value_or(0) + 1;
    if (next < presets.values.size()) row.value = presets.values[next];
  }
}

void UserSettings::toggle_show_controls() {
  show_controls_ = !show_controls_;
  if (UserSettingRow* row = first_row(UserSettingKind::show_controls)) {
    row->value = show_controls_ ? 1.0f : 0.0f;
  }
}

void UserSettings::apply_file_text(std::string_view text) {
  // Later lines override earlier ones, so only the last usable line of each name counts. Finding
  // those first keeps a long file linear, however many presets a row has.
  std::optional<bool> shown;
  std::array<std::optional<float>, kUserSettingKindCount> last;
  for (std::string_view raw : split_lines(text)) {
    if (!is_valid_utf8(raw)) continue;
    const std::string_view line = trim(raw);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, space);
    const auto value = parse_f32(line.substr(space + 1));
    if (!value) continue;
    if (name == kFullscreenSettingName) fullscreen_ = *value > 0.5f;
    if (name == kMuteSettingName) muted_ = *value > 0.5f;
    if (name == kSelfVoicingSettingName) self_voicing_ = *value > 0.5f;
    if (name == kHighContrastSettingName) high_contrast_ = *value > 0.5f;
    if (name == kTextScaleSettingName && !std::isnan(*value)) {
      text_scale_percent_ = text_scale_from_factor(*value);
    }
    const auto kind = find_user_setting(name);
    if (!kind) continue;
    if (*kind == UserSettingKind::show_controls) shown = *value > 0.5f;
    // A nan from the file would turn every timing it divides into nan; such a line is skipped.
    if (!std::isnan(*value)) last[static_cast<std::size_t>(*kind)] = *value;
  }
  if (shown) {
    show_controls_ = *shown;
    // The show-controls row mirrors the flag, as toggling keeps it. Its own options do not apply:
    // a value taken from them (0.6 from a range 0.6..1) would be saved after the flag's line and
    // switch the controls back on at the next start.
    if (UserSettingRow* row = first_row(UserSettingKind::show_controls)) {
      row->value = show_controls_ ? 1.0f : 0.0f;
    }
  }
  for (std::size_t k = 0; k < last.size(); ++k) {
    UserSettingRow* row = first_row(static_cast<UserSettingKind>(k));
    if (row == nullptr || !last[k] || row->kind == UserSettingKind::show_controls) continue;
    const float value = *last[k];
    if (const auto* range = std::get_if<Range>(&row->options)) {
      row->value = value < range->min ? range->min : value > range->max ? range->max : value;
    } else {
      row->value = nearest_preset(std::get<Presets>(row->options), value);
    }
  }
}

std::string UserSettings::file_text() const {
  std::string text = show_controls_ ? "show-controls 1\n" : "show-controls 0\n";
  for (const UserSettingRow& row : rows_) {
    text += user_setting_name(row.kind);
    text += ' ';
    text += format_f32(row.value);
    text += '\n';
  }
  if (fullscreen_) (text += kFullscreenSettingName) += " 1\n";
  if (muted_) (text += kMuteSettingName) += " 1\n";
  if (self_voicing_) (text += kSelfVoicingSettingName) += " 1\n";
  if (text_scale_percent_ != 100) {
    (((text += kTextScaleSettingName) += ' ') += format_f32(text_scale())) += '\n';
  }
  if (high_contrast_) (text += kHighContrastSettingName) += " 1\n";
  return text;
}

bool UserSettings::step_text_scale(int steps) {
  const int scaled =
      std::clamp(text_scale_percent_ + steps * kTextScaleStep, kMinTextScale, kMaxTextScale);
  if (scaled == text_scale_percent_) return false;
  text_scale_percent_ = scaled;
  return true;
}

std::vector<UserSettingRow> read_user_setting_rows(ConfigMap& config, Diagnostics& diagnostics) {
  std::vector<UserSettingRow> rows;
  for (const std::string& key : config.keys_with_prefix(kPrefix)) {
    const std::string value = config.take(key).value_or("");
    const std::string_view name = std::string_view(key).substr(kPrefix.size());
    const auto kind = find_user_setting(name);
    if (!kind) {
      diagnostics.report("Unknown user setting: {}", name);
      continue;
    }
    auto options = parse_options(name, trim(value), diagnostics);
    if (!options) continue;
    rows.push_back(UserSettingRow{*kind, std::move(*options), 1.0f});
  }
  return rows;
}

void load_user_settings(UserSettings& settings, const std::string& path) {
  const auto text = read_file(path, ReadLimit{.max_bytes = kMaxUserSettingsFileBytes});
  if (text) settings.apply_file_text(*text);
}

bool fullscreen_in_user_settings(const std::string& path) {
  UserSettings settings;
  load_user_settings(settings, path);
  return settings.fullscreen();
}

bool save_user_settings(const UserSettings& settings, const std::string& path,
                        Diagnostics& diagnostics) {
  // The path comes from the story, which may name any file the reader can write: only a file
  // that is missing or reads as a settings file is replaced.
  const auto existing = read_file(path, ReadLimit{.max_bytes = kLargestSettingsFile});
  const bool missing =
      !existing && existing.error().kind == FileErrorKind::open && existing.error().code == ENOENT;
  if ((!existing && !missing) || (existing && !reads_as_settings_file(*existing)) ||
      !write_file_atomically(path, settings.file_text())) {
    diagnostics.report("Failed to save user settings to {}", path);
    return false;
  }
  return true;
}

}  // namespace quillon
