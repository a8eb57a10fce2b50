// The Petri net story: every transition is an event, firing it calls the event. The engine
// shares its immutable net between copies and owns its NetState; its loader reads the net
// file, the dialogs under the story path and the names file that joins them.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "scene/settings_registry.hpp"
#include "story/petri/net_marking.hpp"
#include "story/petri/petri_net.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

class PetriNetStory {
 public:
  // A transition number fits in 32 bits.
  static constexpr EventWidth kEventWidth = EventWidth::four_bytes;

  // The net's fresh state.
  explicit PetriNetStory(std::shared_ptr<const PetriNet> net);

  const PetriNet& net() const { return *net_; }
  const NetState& state() const { return state_; }

  // The enabled list, in its order.
  std::vector<EventId> callable_events() const;
  // The reversible list, in its order.
  std::vector<EventId> revertable_events() const;
  void call_event(EventId event);
  void revert_event(EventId event);
  // The transition count (32 bits), then every transition's call count (64 bits).
  [[nodiscard]] std::expected<void, WriteError> write_record(ByteSink& sink) const;
  // A record with more call counts than the net has transitions is rejected; missing counts
  // are 0.
  [[nodiscard]] ReadRecordResult<PetriNetStory> read_record(ByteSource& source) const;
  std::vector<AspectValue> aspect_values() const { return {}; }

  // For the checker's search: the marking, which alone decides the future (the call counts of a
  // story that loops would grow without end).
  NetMarking search_state() const { return NetMarking(net_, state_); }

 private:
  PetriNetStory(std::shared_ptr<const PetriNet> net, NetState state)
      : net_(std::move(net)), state_(std::move(state)) {}

  std::shared_ptr<const PetriNet> net_;
  NetState state_;
};

static_assert(StoryEngine<PetriNetStory>);
static_assert(SearchableStory<PetriNetStory>);

struct PetriPaths {
  std::string net;    // the net file
  std::string names;  // the names file
  std::string story;  // the dialog file or directory
};

// The net, its dialogs (transition i gets the dialog named on line i of the names file; a
// dialog goes to the first line naming it) in the fresh state.
[[nodiscard]] std::expected<LoadedStory<PetriNetStory>, StoryLoadError> load_petri_story(
    const PetriPaths& files, SettingsRegistry& registry, Diagnostics& diagnostics);

}  // namespace quillon
