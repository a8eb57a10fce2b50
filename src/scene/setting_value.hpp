// SettingValue<T>: one setting at its three levels, each with a global value and values per
// character, and the fixed order in which a lookup for a speaker picks one of them.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "scene/setting_key.hpp"
#include "util/string_map.hpp"

namespace quillon {

template <typename T>
class SettingValue {
 public:
  SettingValue() = default;
  explicit SettingValue(T base) : base_(std::move(base)) {}

  // The first that exists of: dialog global, dialog for c, aspect global, aspect for c,
  // configuration for c, configuration base. An empty c has no per-character values.
  const T& get(std::string_view character) const {
    if (dialog_.global) return *dialog_.global;
    if (const T* value = per_character(dialog_, character)) return *value;
    if (aspect_.global) return *aspect_.global;
    if (const T* value = per_character(aspect_, character)) return *value;
    if (const T* value = per_character(configuration_, character)) return *value;
    return base_;
  }

  // Stores (or, without a value, removes) the global or per-character value of a level. The
  // configuration base always holds a value, so removing it changes nothing.
  void set(SettingLevel level, const std::optional<std::string>& character,
           std::optional<T> value) {
    Level& slots = level_slots(level);
    if (character) {
      if (value) {
        slots.by_character.insert_or_assign(*character, std::move(*value));
      } else if (const auto found = slots.by_character.find(*character);
                 found != slots.by_character.end()) {
        slots.by_character.erase(found);
      }
    } else if (level == SettingLevel::configuration) {
      if (value) base_ = std::move(*value);
    } else {
      slots.global = std::move(value);
    }
  }

  // Removes the level's global value and all its per-character values (aspect or dialog).
  void clear(SettingLevel level) {
    assert(level != SettingLevel::configuration);
    Level& slots = level_slots(level);
    slots.global.reset();
    slots.by_character.clear();
  }

  const T& base() const { return base_; }
  // Per-character values of the configuration level.
  const StringMap<T>& configuration_by_character() const { return configuration_.by_character; }

 private:
  struct Level {
    std::optional<T> global;  // unused at the configuration level (base_ is its global)
    StringMap<T> by_character;
  };

  static const T* per_character(const Level& slots, std::string_view character) {
    if (character.empty() || slots.by_character.empty()) return nullptr;
    const auto found = slots.by_character.find(character);
    return found == slots.by_character.end() ? nullptr : &found->second;
  }

  Level& level_slots(SettingLevel level) {
    switch (level) {
      case SettingLevel::configuration:
        return configuration_;
      case SettingLevel::aspect:
        return aspect_;
      case SettingLevel::dialog:
        return dialog_;
    }
    return dialog_;
  }

  T base_{};
  Level configuration_;
  Level aspect_;
  Level dialog_;
};

}  // namespace quillon
