// Net file bytes: any bytes either build a net whose every place index fits, or give one of the
// net file errors. A net that builds is then played a little from its fresh state.
#include "story/petri/net_file.hpp"

#include <string_view>

#include "fuzz_support.hpp"
#include "story/petri/petri_story.hpp"

using quillon::fuzz::require;

int fuzz_one(std::string_view data) {
  auto net = quillon::parse_net_file(data);
  if (!net) {
    require(!net.error().message().empty(), "net error has a text");
    return 0;
  }
  for (const auto& transition : net->transitions()) {
    for (const auto p : transition.outputs) require(p < net->place_count(), "output place fits");
    for (const auto p : transition.inputs) require(p < net->place_count(), "input place fits");
  }
  quillon::PetriNetStory story(std::make_shared<const quillon::PetriNet>(std::move(*net)));
  // Fire the first enabled transition a few times, then undo the same steps.
  std::vector<quillon::EventId> fired;
  for (int step = 0; step < 16; ++step) {
    const auto callable = story.callable_events();
    if (callable.empty()) break;
    story.call_event(callable.front());
    fired.push_back(callable.front());
  }
  while (!fired.empty()) {
    story.revert_event(fired.back());
    fired.pop_back();
  }
  for (const auto calls : story.state().calls()) require(calls == 0, "undone firings");
  const auto fresh = quillon::NetState::fresh(story.net());
  require(story.state().delta() == fresh.delta(), "tokens restored");
  for (quillon::TransitionIndex t = 0; t < story.net().transition_count(); ++t) {
    require(story.state().enabled().contains(t) == fresh.enabled().contains(t), "enabled restored");
    require(story.state().reversible().contains(t) == fresh.reversible().contains(t),
            "reversible restored");
  }
  return 0;
}
