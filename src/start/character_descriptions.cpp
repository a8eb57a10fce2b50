/*
 * Moves the character descriptions out of the configuration into a list of name and text pairs.
 */
#include "start/character_descriptions.hpp"

#include <string_view>

namespace quillon {

CharacterDescriptions read_character_descriptions(ConfigMap& config) {
  CharacterDescriptions descriptions;
  for (const std::string& key : config.keys_with_prefix(kCharacterPrefix)) {
    const std::string_view rest = std::string_view(key).substr(kCharacterPrefix.size());
    const std::size_t colon = rest.find(':');
    // Tested before the key is taken: "Ann:Bea:description" leaves ":Bea:description" here, so
    // that key stays in the configuration.
    if (colon == std::string_view::npos || rest.substr(colon) != kDescriptionSuffix) continue;
    std::string name(rest.substr(0, colon));
    auto text = config.take(key);
    descriptions.emplace_back(std::move(name), std::move(text).value_or(""));
  }
  return descriptions;
}

}  // namespace quillon
