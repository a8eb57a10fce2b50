// Engine records: the same bytes are read as the record of a small story of each kind. A record
// that reads is played with the bytes after it as choices (call or revert one of the offered
// events), and the engine's lists are checked against a state rebuilt from scratch. Its record
// must then read back into the same state.
#include <algorithm>
#include <memory>
#include <set>
#include <string_view>

#include "fuzz_support.hpp"
#include "story/multilinear/description_file.hpp"
#include "story/multilinear/multilinear_story.hpp"
#include "story/ordered_story.hpp"
#include "story/petri/net_file.hpp"
#include "story/petri/petri_story.hpp"

using quillon::fuzz::require;

namespace {

using quillon::EventId;

// Four places, place 0 with one token. 0: p0 -> p1; 1: p1 -> p2 p2; 2: p2 p2 -> p0 (a place
// listed twice); 3: no inputs -> p3; 4: p3 -> nothing; 5: p1 -> p1.
const std::vector<std::uint32_t> kNetWords = {4, 1, 0, 0, 0, 6,  //
                                              1, 1, 1, 0,        //
                                              2, 2, 2, 1, 1,     //
                                              1, 0, 2, 2, 2,     //
                                              1, 3, 0,           //
                                              0, 1, 3,           //
                                              1, 1, 1, 1};

const char* const kDescription =
    "# Open\ndoor: closed > open\n\ndoor: locked > closed & key: held\n"
    "# Close\ndoor: open > closed\n"
    "# Key\nkey: > held; held > \n"
    "# Light\nlight: > on | (light: on > & door: open)\n"
    "## Dim\nlight: on > dim\n";

std::shared_ptr<const quillon::PetriNet> net() {
  static const auto shared =
      std::make_shared<const quillon::PetriNet>(std::move(*quillon::parse_net_words(kNetWords)));
  return shared;
}

std::shared_ptr<const quillon::MultilinearDescription> description() {
  static const auto shared = [] {
    auto d = std::make_shared<quillon::MultilinearDescription>();
    require(quillon::parse_description(kDescription, "fuzz.mld", {}, *d).has_value(),
            "fuzz story reads");
    return std::shared_ptr<const quillon::MultilinearDescription>(std::move(d));
  }();
  return shared;
}

std::set<EventId> members(const std::vector<EventId>& events) {
  const std::set<EventId> set(events.begin(), events.end());
  require(set.size() == events.size(), "no event listed twice");
  return set;
}

std::string record_of(const auto& engine) {
  quillon::BufferSink sink;
  require(engine.write_record(sink).has_value(), "record written");
  return sink.bytes;
}

// Plays the engine with the choice bytes, then checks that its lists hold the members a state
// read from its own record has, and that the record round-trips.
template <typename Engine>
void play(Engine engine, const Engine& blank, quillon::fuzz::Choices& choices) {
  for (int step = 0; step < 64 && !choices.empty(); ++step) {
    const unsigned choice = choices.next();
    const bool forward = (choice & 1u) == 0;
    const auto offered = forward ? engine.callable_events() : engine.revertable_events();
    if (offered.empty()) continue;
    const EventId event = offered[(choice >> 1) % offered.size()];
    if (forward) {
      engine.call_event(event);
    } else {
      engine.revert_event(event);
    }
  }
  const std::string record = record_of(engine);
  quillon::ByteSource source(record);
  auto reread = blank.read_record(source);
  require(reread.has_value(), "own record reads");
  require(source.rest().empty(), "own record read whole");
  require(record_of(*reread) == record, "record round trip");
  require(members(reread->callable_events()) == members(engine.callable_events()),
          "callable events survive the round trip");
  require(members(reread->revertable_events()) == members(engine.revertable_events()),
          "revertable events survive the round trip");
  require(reread->aspect_values() == engine.aspect_values(), "aspect values survive");
}

template <typename Engine>
void read_and_play(const Engine& blank, std::string_view data) {
  quillon::ByteSource source(data);
  auto read = blank.read_record(source);
  if (!read) {
    if (std::holds_alternative<quillon::ReadError>(read.error())) {
      require(!std::get<quillon::ReadError>(read.error()).message().empty(), "read error text");
    }
    return;
  }
  quillon::fuzz::Choices choices(source.rest());
  play(std::move(*read), blank, choices);
}

}  // namespace

int fuzz_one(std::string_view data) {
  read_and_play(quillon::OrderedStory(3), data);
  read_and_play(quillon::PetriNetStory(net()), data);
  read_and_play(quillon::MultilinearStory(description()), data);
  return 0;
}
