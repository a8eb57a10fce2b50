// Condition lines: each line of the input is parsed into one shared aspect table, as the lines
// of a description file are; each parsed line is expanded and its groups are added to an event
// of its own, which must leave every event unambiguous.
#include "story/multilinear/condition.hpp"

#include <string_view>

#include "fuzz_support.hpp"
#include "story/multilinear/multilinear_model.hpp"
#include "util/files.hpp"

using quillon::fuzz::require;

int fuzz_one(std::string_view data) {
  quillon::MultilinearDescription description;
  for (const std::string_view line : quillon::split_lines(data)) {
    auto expr = quillon::parse_condition(line, description.aspects());
    if (!expr) {
      require(!expr.error().message().empty(), "condition error has a text");
      continue;
    }
    const auto groups = quillon::expand_groups(*expr);
    if (!groups) continue;
    require(!groups->empty(), "an expression gives at least one group");
    const auto event = description.add_event({});
    for (const auto& group : *groups) {
      require(!group.empty(), "groups are not empty");
      for (const auto& change : group) {
        require(change.aspect < description.aspects().size(), "change aspect exists");
        const auto values = description.aspects()[change.aspect].values.size();
        require(change.from < values && change.to < values, "change values exist");
      }
      (void)description.add_group(event, group);
    }
  }
  return 0;
}
