// Where each configuration key is written: the configuration map keeps keys and values only, so
// the checker reads the files again with the same header rule and notes each key's line.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "util/diagnostics.hpp"

namespace quillon::check {

class ConfigPlaces {
 public:
  // Reads the configuration files in command-line order; the first definition of a key wins,
  // as in the merged map. A file that cannot be read adds nothing.
  static ConfigPlaces read(std::span<const std::string> files);

  // The file and line of a full key, if some file defines it.
  std::optional<SourcePlace> find(std::string_view key) const;
  // The place as a finding shows it: a key becomes its file and line (the key is kept).
  SourcePlace resolve(const SourcePlace& place) const;

 private:
  std::map<std::string, SourcePlace, std::less<>> places_;
};

}  // namespace quillon::check
