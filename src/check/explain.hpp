// How the checker read each event: a multilinear event's conditions and changes in one normal
// form (its groups joined by "or", each group's conditions by "and"), a transition's tokens, so
// that an author sees what a line means rather than what it looks like.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "check/check_story.hpp"

namespace quillon::check {

// One line per event, "file:line: name: reading", or only the event called `only` (written as
// a names-file line writes a key, parts joined by '#'). The error says why nothing can be shown:
// no event of that name (with the nearest one), or a kind of story whose events have no
// conditions.
std::expected<std::string, std::string> explain_story(const LaunchRecord& launch,
                                                      const StartedStory& story,
                                                      std::optional<std::string_view> only);

}  // namespace quillon::check
