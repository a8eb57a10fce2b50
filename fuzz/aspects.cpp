// Aspects file text: every non-blank line declares one aspect with its start value, or the file
// fails with one of the aspects file errors. A description line may then use the aspects.
#include <string_view>

#include "fuzz_support.hpp"
#include "story/multilinear/aspects_file.hpp"
#include "story/multilinear/condition.hpp"

using quillon::fuzz::require;

int fuzz_one(std::string_view data) {
  quillon::AspectTable aspects;
  const auto read = quillon::parse_aspects(data, "fuzz.aspects", aspects);
  if (!read) {
    require(!read.error().message().empty(), "aspects error has a text");
    return 0;
  }
  for (std::size_t a = 0; a < aspects.size(); ++a) {
    require(aspects[a].values.size() == 1, "one start value each");
    require(aspects.find(aspects[a].name) == a, "found by its name");
    require(aspects.find_value(a, aspects[a].values[0]) == 0, "start value is value 0");
    const std::string line = aspects[a].name + ": " + aspects[a].values[0] + " > later";
    require(quillon::parse_condition(line, aspects).has_value(), "declared aspect usable");
  }
  return 0;
}
