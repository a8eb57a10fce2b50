// The character descriptions shown by the characters menu, from the configuration keys of the
// form Character:<name>:description.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config_map.hpp"

namespace quillon {

// The keys read here are kCharacterPrefix, a name, then kDescriptionSuffix.
inline constexpr std::string_view kCharacterPrefix = "Character:";
inline constexpr std::string_view kDescriptionSuffix = ":description";

// Character name and description, in the order of their keys.
using CharacterDescriptions = std::vector<std::pair<std::string, std::string>>;

// Takes the keys of exactly that form; other Character: keys (a second name before
// "description", anything after it) stay for the scene settings.
CharacterDescriptions read_character_descriptions(ConfigMap& config);

}  // namespace quillon
