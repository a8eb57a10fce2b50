// Images and dialog-layout parameters: what the scene would report while playing ("Error
// loading image", "Undefined number parameter") found before anyone plays.
#include <fmt/core.h>

#include <optional>
#include <set>
#include <variant>

#include "canvas/image_header.hpp"
#include "check/story_facts.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/unicode.hpp"

namespace quillon::check {
namespace {

// The largest picture side the checker assumes a GPU takes: that of common desktop GPUs and
// of the software renderer. A smaller GPU refuses more, which cannot be known before playing.
constexpr int kTextureSide = 16384;

// An image path as some setting names it.
struct ImageUse {
  std::string text;  // the path as written
  std::string file;  // where it is written
  std::size_t line = 0;
  std::string where;  // what names it
};

// Configuration keys Image:<group>:<variant>, also bound to a character.
bool is_image_key(std::string_view key) {
  if (key.starts_with("Character:")) {
    key.remove_prefix(10);
    const std::size_t colon = key.find(':');
    if (colon == std::string_view::npos) return false;
    key.remove_prefix(colon + 1);
  }
  return key.starts_with("Image:");
}

const std::string* image_text(const SettingChange& change) {
  if (!std::holds_alternative<ImageKey>(change.key.target) || !change.value) return nullptr;
  return std::get_if<std::string>(&*change.value);
}

template <typename Key>
const std::string* parameter_name(const SettingChange& change) {
  if (!change.value) return nullptr;
  const Key* key = std::get_if<Key>(&change.key.target);
  return key == nullptr ? nullptr : &key->name;
}

// Every change of the aspect settings and of the dialogs, each dialog's with its event.
template <typename Visit>
void visit_aspect_changes(const StartedStory& story, Visit&& visit) {
  for (const auto& values : story.aspect_settings.changes) {
    for (const auto& changes : values) {
      for (const SettingChange& change : changes) visit(change);
    }
  }
}
template <typename Visit>
void visit_dialog_changes(const EventDialogs& dialogs, Visit&& visit) {
  for (const auto& [event, script] : dialogs) {
    for (const KeyChanges& entry : script.changes) {
      for (std::size_t n = 0; n < entry.values.size(); ++n) visit(event, entry.change(n));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Images

// Every image path the configuration, the aspect settings and the dialogs name, in that order.
std::vector<ImageUse> image_uses(const EventDialogs& dialogs, const std::vector<EventInfo>& events,
                                 const LaunchRecord& launch, const StartedStory& story) {
  std::vector<ImageUse> uses;
  for (const auto& [key, value] : launch.config) {
    if (is_image_key(key) && !value.empty()) {
      uses.push_back({value, {}, 0, fmt::format("the configuration key {}", key)});
    }
  }
  visit_aspect_changes(story, [&](const SettingChange& change) {
    if (const std::string* text = image_text(change); text && !text->empty()) {
      uses.push_back({*text, {}, 0, "an Aspect: setting"});
    }
  });
  visit_dialog_changes(dialogs, [&](EventId event, const SettingChange& change) {
    const std::string* text = image_text(change);
    if (text == nullptr || text->empty()) return;
    const EventInfo* info = event < events.size() ? &events[event] : nullptr;
    uses.push_back({*text, info ? info->dialog_file : std::string(), info ? info->dialog_line : 0,
                    fmt::format("dialog '{}'", info ? info->name : "?")});
  });
  return uses;
}

// Each image path once, at its first use, when the player's reader refuses the file.
void image_findings(const std::vector<ImageUse>& uses, const StartedStory& story,
                    std::vector<Finding>& findings) {
  std::set<std::string> checked;
  for (const ImageUse& use : uses) {
    if (!checked.insert(use.text).second) continue;
    const std::string path = join_path(story.settings.image_dir, use.text);
    // The player's own reader: what it refuses, the player refuses, for the same reason.
    if (const auto size = read_image_size(path, kTextureSide); !size) {
      findings.push_back(
          make_problem(FindingKind::missing_image,
                       fmt::format("image '{}' named by {} cannot be loaded: {} ({})", use.text,
                                   use.where, size.error(), path),
                       use.file, use.line));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Dialog layout parameters

// The custom colours and numbers some aspect setting or dialog gives a value.
struct GivenParameters {
  std::set<std::string> colors;
  std::set<std::string> numbers;
};

GivenParameters given_parameters(const EventDialogs& dialogs, const StartedStory& story) {
  GivenParameters given;
  const auto note = [&](const SettingChange& change) {
    if (const std::string* name = parameter_name<CustomColorKey>(change))
      given.colors.insert(*name);
    if (const std::string* name = parameter_name<CustomNumberKey>(change)) {
      given.numbers.insert(*name);
    }
  };
  visit_aspect_changes(story, note);
  visit_dialog_changes(dialogs, [&](EventId, const SettingChange& change) { note(change); });
  return given;
}

// The dialog layout file as the configuration names it, if it does.
std::optional<std::string> layout_file(const LaunchRecord& launch) {
  std::optional<std::string> path;
  for (const auto& [key, value] : launch.config) {
    if (key == "Path:dialog-layout") path = join_path(launch.base_dir, value);
  }
  return path;
}

// The first line of the layout file where `property` names the parameter `name`; 0 if none.
std::size_t layout_line(const std::string& path, std::string_view property, std::string_view name) {
  const auto text = read_file(path);
  if (!text) return 0;
  const std::vector<std::string_view> lines = split_lines(*text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const WhiteSplit split = split_at_white_space(trim(lines[i]));
    if (split.head != property) continue;
    for (std::string_view rest = split.rest; !rest.empty();) {
      const WhiteSplit value = split_at_white_space(trim_start(rest));
      std::string_view token = value.head;
      if (token.starts_with('$')) token.remove_prefix(1);
      if (token == name) return i + 1;
      rest = value.rest;
    }
  }
  return 0;
}

// Each parameter of the layout once when nothing defines it: not the configuration (for any
// speaker or none), not an aspect setting, not a dialog.
void parameter_findings(const EventDialogs& dialogs, const LaunchRecord& launch,
                        const StartedStory& story, std::vector<Finding>& findings) {
  if (!story.dialog_layout) return;
  std::set<std::string> speakers{""};
  for (const auto& [event, script] : dialogs) {
    for (const DialogBlock& block : script.blocks) speakers.emplace(block.name);
  }
  const GivenParameters given = given_parameters(dialogs, story);
  const auto defined = [&](const std::string& name, bool color) {
    if ((color ? given.colors : given.numbers).contains(name)) return true;
    for (const std::string& speaker : speakers) {
      if (color ? story.scene.custom_color(name, speaker).has_value()
                : story.scene.custom_number(name, speaker).has_value()) {
        return true;
      }
    }
    return false;
  };
  const std::string layout_path = layout_file(launch).value_or(std::string());
  std::set<std::pair<std::string, bool>> reported;
  const auto check = [&](const std::string& name, bool color, std::string_view property) {
    if (name.empty() || defined(name, color) || !reported.emplace(name, color).second) return;
    findings.push_back(make_problem(
        FindingKind::undefined_parameter,
        fmt::format(
            "layout parameter '{}' ({}) is never given a value (Parameter:{}:{}); it draws as {}",
            name, property, color ? "Color" : "Number", name, color ? "opaque black" : "0"),
        layout_path, layout_line(layout_path, property, name)));
  };
  for (const LayoutElement& element : story.dialog_layout->elements) {
    if (element.width) check(*element.width, false, "size");
    if (element.height) check(*element.height, false, "size");
    check(element.x, false, "position");
    check(element.y, false, "position");
    check(element.corner, false, "corner");
    check(element.line_width, false, "line-width");
    check(element.text_size, false, "text-size");
    check(element.fill, true, "fill");
    check(element.stroke, true, "stroke");
  }
}

}  // namespace

std::vector<Finding> resource_findings(const EventDialogs& dialogs,
                                       const std::vector<EventInfo>& events,
                                       const LaunchRecord& launch, const StartedStory& story) {
  std::vector<Finding> findings;
  image_findings(image_uses(dialogs, events, launch, story), story, findings);
  parameter_findings(dialogs, launch, story, findings);
  return findings;
}

}  // namespace quillon::check
