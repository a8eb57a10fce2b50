// Description text: read as a file found by a directory walk (its events may stand before the
// first header) and as a file named directly. A story that reads is played a little: every
// event listed must match, at most one group of an event may match in either direction, and
// its record must read back into the same state.
#include <algorithm>
#include <memory>
#include <string_view>

#include "fuzz_support.hpp"
#include "story/multilinear/description_file.hpp"
#include "story/multilinear/multilinear_story.hpp"

using quillon::fuzz::require;

namespace {

void check_unambiguous(const quillon::MultilinearStory& story) {
  const auto& description = story.description();
  const auto values = story.aspect_values();
  const auto callable = story.callable_events();
  const auto revertable = story.revertable_events();
  for (quillon::EventId event = 0; event < description.event_count(); ++event) {
    std::size_t forward = 0;
    std::size_t backward = 0;
    for (const auto group : description.groups(event)) {
      forward += quillon::matches_forward(group, values) ? 1 : 0;
      backward += quillon::matches_backward(group, values) ? 1 : 0;
    }
    require(forward <= 1 && backward <= 1, "at most one group matches");
    require((forward == 1) == std::binary_search(callable.begin(), callable.end(), event),
            "callable set");
    require((backward == 1) == std::binary_search(revertable.begin(), revertable.end(), event),
            "revertable set");
  }
}

void play(std::shared_ptr<const quillon::MultilinearDescription> description) {
  quillon::MultilinearStory story(std::move(description));
  for (int step = 0; step < 8; ++step) {
    check_unambiguous(story);
    const auto callable = story.callable_events();
    if (callable.empty()) break;
    story.call_event(callable[static_cast<std::size_t>(step) % callable.size()]);
  }
  quillon::BufferSink sink;
  require(story.write_record(sink).has_value(), "record written");
  quillon::ByteSource source(sink.bytes);
  const auto reread = story.read_record(source);
  require(reread.has_value(), "own record reads");
  require(reread->aspect_values() == story.aspect_values(), "record round trip");
}

void read_as(std::string_view data, const std::vector<std::string>& prefix) {
  auto description = std::make_shared<quillon::MultilinearDescription>();
  const auto read = quillon::parse_description(data, "fuzz.mld", prefix, *description);
  if (!read) {
    require(!read.error().message().empty(), "description error has a text");
    return;
  }
  for (quillon::EventId event = 0; event < description->event_count(); ++event) {
    const auto& name = description->event(event).name;
    require(name.size() >= prefix.size(), "event names start with the prefix");
    require(!description->groups(event).empty(), "events have groups");
  }
  play(std::move(description));
}

}  // namespace

int fuzz_one(std::string_view data) {
  read_as(data, {"fuzz"});
  read_as(data, {});
  return 0;
}
