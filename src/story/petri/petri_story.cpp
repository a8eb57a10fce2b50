/*
 * Adapts a net and its token state to the story engine contract, saves and restores that state,
 * and loads a story from its files. Calling or reverting an event steps the NetState, which
 * updates its enabled and reversible lists in the same step, so the event lists given out are
 * copies of those. A record holds call counts alone; reading it recomputes tokens and lists, so
 * the lists then stand in descending index, not in the order of play.
 */
#include "story/petri/petri_story.hpp"

#include <cassert>
#include <utility>

#include "dialog/dialog_loader.hpp"
#include "story/petri/names_file.hpp"
#include "story/petri/net_file.hpp"
#include "util/files.hpp"
#include "util/try.hpp"

namespace quillon {

namespace {

std::vector<EventId> as_events(const TransitionList& list) {
  const std::vector<TransitionIndex> transitions = list.to_vector();
  return {transitions.begin(), transitions.end()};
}

// The event must be a transition number of this net, since NetState indexes its arrays with it
// untested.
TransitionIndex as_transition([[maybe_unused]] const PetriNet& net, EventId event) {
  assert(event < net.transition_count());
  return static_cast<TransitionIndex>(event);
}

}  // namespace

// net_ is declared before state_, so it already holds the pointer when the fresh state is built
// from it.
PetriNetStory::PetriNetStory(std::shared_ptr<const PetriNet> net)
    : net_(std::move(net)), state_(NetState::fresh(*net_)) {}

std::vector<EventId> PetriNetStory::callable_events() const {
  return as_events(state_.enabled());
}

std::vector<EventId> PetriNetStory::revertable_events() const {
  return as_events(state_.reversible());
}

void PetriNetStory::call_event(EventId event) {
  state_.fire(*net_, as_transition(*net_, event));
}

void PetriNetStory::revert_event(EventId event) {
  state_.unfire(*net_, as_transition(*net_, event));
}

std::expected<void, WriteError> PetriNetStory::write_record(ByteSink& sink) const {
  TRY_VOID(write_u32(sink, static_cast<std::uint32_t>(state_.calls().size())));
  for (std::uint64_t calls : state_.calls()) TRY_VOID(write_u64(sink, calls));
  return {};
}

ReadRecordResult<PetriNetStory> PetriNetStory::read_record(ByteSource& source) const {
  // Reading from a copy leaves the caller's source where it was on every failure.
  ByteSource reading = source;
  const std::uint32_t count = TRY(reading.read_u32());
  // Read every count the record claims before judging it, so a short record is a read error
  // whatever its count says, and never allocate more than the data holds.
  if (count > reading.rest().size() / 8) {
    return std::unexpected(ReadError{std::string(kShortReadText)});
  }
  // With 23 bytes left, a count of 3 was refused above, as 23 / 8 is 2.
  std::vector<std::uint64_t> calls(count);
  for (std::uint64_t& c : calls) c = MUST(reading.read_u64());  // the size was checked
  auto state = NetState::from_calls(*net_, calls);
  if (!state) return std::unexpected(RecordRejected{});
  source = reading;
  return PetriNetStory(net_, std::move(*state));
}

StoryLoadError::StoryLoadError(const NetFileError& error) : StoryLoadError(io(error.text)) {}

std::expected<LoadedStory<PetriNetStory>, StoryLoadError> load_petri_story(
    const PetriPaths& files, SettingsRegistry& registry, Diagnostics& diagnostics) {
  auto net = read_net_file(files.net);
  if (!net) return std::unexpected(StoryLoadError(net.error()).at({files.net}));
  auto shared_net = std::make_shared<const PetriNet>(std::move(*net));
  auto names_text = read_file(files.names);
  if (!names_text) return std::unexpected(StoryLoadError(names_text.error()).at({files.names}));
  const std::string names = std::move(*names_text);

  DialogMap dialogs = TRY(load_dialog_map(files.story, registry, diagnostics));

  LoadedStory<PetriNetStory> loaded{
      .engine = PetriNetStory(shared_net), .event_dialogs = {}, .aspect_list = {}};
  const auto keys = parse_names_file(names, shared_net->transition_count());
  for (std::size_t t = 0; t < keys.size(); ++t) {
    if (!keys[t]) continue;
    // Taking the dialog out of the map leaves a second line with the same key without it.
    auto claimed = dialogs.extract(*keys[t]);
    // No node means that no dialog has this key or an earlier line took it. t only grows, so the
    // end is the right hint.
    if (claimed)
      loaded.event_dialogs.emplace_hint(loaded.event_dialogs.end(), t, std::move(claimed.mapped()));
  }
  return loaded;
}

}  // namespace quillon
