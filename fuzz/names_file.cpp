// Names file text: the first byte is the transition count, the rest the file. Each line that is
// read gives one entry; lines past the count are not read.
#include "story/petri/names_file.hpp"

#include <string_view>

#include "fuzz_support.hpp"

using quillon::fuzz::require;

int fuzz_one(std::string_view data) {
  if (data.empty()) return 0;
  const std::size_t count = static_cast<unsigned char>(data.front());
  data.remove_prefix(1);
  const auto keys = quillon::parse_names_file(data, count);
  require(keys.size() <= count, "no more entries than transitions");
  for (const auto& key : keys) {
    if (key) require(!key->empty(), "a key has at least one name");
  }
  return 0;
}
