// User settings: the reader's own speeds, the sound volume and the show-controls switch. The
// author chooses in the User: keys which rows exist and over which values; the reader's choices
// live in the user settings file, read when the player starts and written when the settings menu
// is left. The file also remembers the reader's own switches that no row offers: full screen,
// muted sound, self-voicing, the text scale and high contrast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/config_map.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

enum class UserSettingKind : std::uint8_t {
  letter_speed,   // divides the time per letter
  line_speed,     // divides the pause after a line
  select_speed,   // divides the choice feedback time
  auto_speed,     // divides the automatic advance delay
  show_controls,  // mirrors the show-controls flag as 1 or 0
  sound_volume,   // scales every sound: 1 as made, 0 silent
};
inline constexpr std::size_t kUserSettingKindCount = 6;

// The text scale's bounds and step, in percent.
inline constexpr int kMinTextScale = 50;
inline constexpr int kMaxTextScale = 200;
inline constexpr int kTextScaleStep = 10;

// The switches the file remembers that no row offers, by their names in the file.
inline constexpr std::string_view kFullscreenSettingName = "fullscreen";
inline constexpr std::string_view kMuteSettingName = "mute";
inline constexpr std::string_view kSelfVoicingSettingName = "self-voicing";
inline constexpr std::string_view kTextScaleSettingName = "text-scale";
inline constexpr std::string_view kHighContrastSettingName = "high-contrast";

// The name used in User: keys and in the file, such as "letter-speed".
std::string_view user_setting_name(UserSettingKind kind);
std::optional<UserSettingKind> find_user_setting(std::string_view name);

// A non-empty list of values in the order written; none is nan.
struct Presets {
  std::vector<float> values;
  friend bool operator==(const Presets&, const Presets&) = default;
};
// Invariant: neither bound is nan and min <= max (other keys are rejected when read).
struct Range {
  float min = 0;
  float max = 0;
  friend bool operator==(const Range&, const Range&) = default;
};
using SettingOptions = std::variant<Presets, Range>;

struct UserSettingRow {
  UserSettingKind kind;
  SettingOptions options;
  float value = 1.0f;  // whatever the options are, until the file or the reader changes it
  friend bool operator==(const UserSettingRow&, const UserSettingRow&) = default;
};

class UserSettings {
 public:
  UserSettings() = default;
  explicit UserSettings(std::vector<UserSettingRow> rows) : rows_(std::move(rows)) {}

  const std::vector<UserSettingRow>& rows() const { return rows_; }
  // The row selected in the settings menu; 0 with no rows.
  std::size_t selected() const { return selected_; }
  bool show_controls() const { return show_controls_; }
  // Switched by the reader's keys, not by a row; both start off.
  bool fullscreen() const { return fullscreen_; }
  bool muted() const { return muted_; }
  void set_fullscreen(bool on) { fullscreen_ = on; }
  void set_muted(bool on) { muted_ = on; }
  // The reader's accessibility switches, all off (the text at 100 %) until the reader or the
  // file changes them.
  bool self_voicing() const { return self_voicing_; }
  bool high_contrast() const { return high_contrast_; }
  void set_self_voicing(bool on) { self_voicing_ = on; }
  void set_high_contrast(bool on) { high_contrast_ = on; }
  // Every text of the player is drawn at this many percent of its size: kMinTextScale to
  // kMaxTextScale in steps of kTextScaleStep.
  int text_scale_percent() const { return text_scale_percent_; }
  float text_scale() const { return static_cast<float>(text_scale_percent_) / 100.0f; }
  // One step larger or smaller, within the bounds; false when already at the bound.
  bool step_text_scale(int steps);
  void reset_text_scale() { text_scale_percent_ = 100; }
  // What every sound is multiplied by: 0 while muted, else the sound-volume value within 0
  // and 1 (a row of the author's may reach beyond full volume; the sounds never do).
  float sound_gain() const;

  // The value of the first row of the kind, or 1 when no row has it. A larger speed is faster.
  float value(UserSettingKind kind) const;

  // Menu operations on the selected row; with no rows they do nothing.
  void select_next();
  void select_previous();
  // Selects the row (a row that does not exist changes nothing).
  void select(std::size_t row);
  // Ranges step by 0.1 within their bounds; presets move to the neighbouring preset; a
  // show-controls row toggles the controls.
  void decrease();
  void increase();
  // Flips the controls and mirrors them in the first show-controls row (1 shown, 0 hidden).
  // Works with no rows too: the player's shortcut calls it.
  void toggle_show_controls();

  // Applies the lines of a user settings file: "name value", split at the first U+0020 space;
  // later lines override earlier ones, lines that do not read are skipped. "fullscreen", "mute",
  // "self-voicing" and "high-contrast" above 0.5 switch those on; "text-scale" is the scale as a
  // factor (1.2 for 120 %), taken to the nearest step within the bounds.
  void apply_file_text(std::string_view text);
  // The file's text: show-controls first, then every row, each "name value" with the shortest
  // decimal that reads back as the same float; after them "fullscreen 1", "mute 1",
  // "self-voicing 1", "text-scale <factor>" and "high-contrast 1" when they are on or the scale
  // is not 100 % (so that a reader who never switches them gets the same file as ever).
  std::string file_text() const;

 private:
  UserSettingRow* first_row(UserSettingKind kind);

  std::vector<UserSettingRow> rows_;
  std::size_t selected_ = 0;
  bool show_controls_ = true;
  bool fullscreen_ = false;
  bool muted_ = false;
  bool self_voicing_ = false;
  bool high_contrast_ = false;
  int text_scale_percent_ = 100;
};

// Takes every "User:" key out of the configuration, in map order, and builds a row for each
// usable one. Dropped keys report "Unknown user setting: {}", "Invalid range min for {}: {}",
// "Invalid range max for {}: {}", "Invalid range for {}: {}" (a minimum above the maximum, or a
// nan bound), "Invalid presets for {}: {}" (a piece that is no number, or nan) or "Empty
// presets for {}".
std::vector<UserSettingRow> read_user_setting_rows(ConfigMap& config, Diagnostics& diagnostics);

// The longest user settings file that is read: a real one is a few lines, so anything longer
// (a stream that never ends, another kind of file) is not one.
inline constexpr std::size_t kMaxUserSettingsFileBytes = std::size_t{1} << 20;

// Reads the user settings file into `settings`; a file that cannot be read (or is longer than
// kMaxUserSettingsFileBytes) changes nothing and reports nothing.
void load_user_settings(UserSettings& settings, const std::string& path);

// Whether the user settings file asks for the full screen; false when it cannot be read. For
// the window, which opens before the player reads the file.
bool fullscreen_in_user_settings(const std::string& path);

// Writes the file through a temporary file renamed over the old one, so a failed write keeps
// the reader's previous settings. A file that is there is replaced only when it reads as a
// settings file (every line that is not blank a name, a space and a number), so that a story
// cannot have the reader's other files overwritten. Reports "Failed to save user settings to
// {}" on failure, and the file is left as it was.
bool save_user_settings(const UserSettings& settings, const std::string& path,
                        Diagnostics& diagnostics);

}  // namespace quillon
