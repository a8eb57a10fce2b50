// Breadth-first search over the states a reader can reach, written once against the StoryEngine
// contract. A state is known by a 64-bit hash of its bytes (the engine's record; the marking
// for a Petri net); per state only that hash, its predecessor, the event that led there and its
// depth are kept, so memory grows with the number of states, not with their size.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialog/dialog_script.hpp"
#include "story/petri/petri_story.hpp"
#include "story/story_engine.hpp"
#include "util/flat_index.hpp"

namespace quillon::check {

using StateIndex = std::uint32_t;
inline constexpr StateIndex kNoState = UINT32_MAX;

// A fast 64-bit hash of bytes (multiply-rotate rounds in four lanes, then a final avalanche).
std::uint64_t hash_bytes(std::string_view bytes);

// The set of state hashes seen so far: a flat index whose slots are the hashes themselves.
class HashSet {
 public:
  // True when the hash was not there yet.
  bool insert(std::uint64_t hash);
  std::size_t size() const { return index_.size(); }

 private:
  struct Slot {
    std::uint64_t value;  // 0, as value-initialised: free (a hash of 0 is stored as 1)
    bool free() const { return value == 0; }
    std::uint64_t hash() const { return value; }
  };
  FlatIndex<Slot> index_;
};

// What identifies a state for the search. The record, except for a Petri net: its future
// depends on the marking alone, while its record counts the firings, so a story that loops
// would otherwise never run out of new states.
template <StoryEngine E>
std::uint64_t state_hash(const E& engine, BufferSink& scratch) {
  scratch.bytes.clear();
  [[maybe_unused]] const auto written = engine.write_record(scratch);  // memory: cannot fail
  assert(written);
  return hash_bytes(scratch.bytes);
}

inline std::uint64_t state_hash(const PetriNetStory& story, BufferSink&) {
  const std::vector<std::uint64_t>& delta = story.state().delta();
  return hash_bytes({reinterpret_cast<const char*>(delta.data()), delta.size() * 8});
}

// A state rebuilt from the events called since the start, for engines where that is quicker
// than a long walk through the tree; nothing where it is not known how.
template <StoryEngine E>
std::optional<E> rebuild_state(const E&, const std::vector<EventId>&) {
  return std::nullopt;
}

// A Petri net state follows from its call counts: the times each transition occurs on the way.
std::optional<PetriNetStory> rebuild_state(const PetriNetStory& start,
                                           const std::vector<EventId>& events);

// Walks longer than this many calls and reverts rebuild the state where the engine can.
inline constexpr std::size_t kRebuildDistance = 160;

struct SearchOptions {
  std::size_t max_states = 1'000'000;
  // Called now and then with the number of states seen.
  std::function<void(std::size_t)> progress;
};

struct SearchResult {
  bool complete = true;  // false: the bound stopped the search
  // Per state, in the order found (state 0 is the start): the state it was reached from and
  // the event called on the way. Following them back gives a shortest way from the start.
  std::vector<StateIndex> parent;
  std::vector<EventId> via;
  std::vector<StateIndex> endings;  // expanded states without a forward candidate
  // Per event number: the first state in which it is callable, or kNoState.
  std::vector<StateIndex> first_callable;

  std::size_t state_count() const { return parent.size(); }
  bool ever_callable(EventId event) const {
    return event < first_callable.size() && first_callable[event] != kNoState;
  }
  // The events called from the start to the state, in order.
  std::vector<EventId> path_to(StateIndex state) const;
};

// Explores every state reachable from `start` by calling forward candidates (callable events
// with a dialog of at least one block), as the player does, until none is new or
// `options.max_states` states are known.
//
// One working engine walks the tree of first discoveries: from one state of a breadth level to
// the next it reverts the events up to their common ancestor and calls the events down from
// there, and every successor is an event called and reverted again, as the player does when the
// reader goes back. Consecutive states of a level are mostly siblings, so the walk is short, and
// nothing of a state but its hash and its tree link is kept.
template <StoryEngine E>
SearchResult search_states(const E& start, const EventDialogs& dialogs,
                           const SearchOptions& options) {
  assert(options.max_states >= 1);
  SearchResult result;
  HashSet seen;
  BufferSink scratch;
  std::vector<std::uint32_t> depth;
  std::vector<std::uint64_t> hashes;  // to confirm that the walk arrived where it meant to

  E engine = start;
  StateIndex at = 0;             // the state `engine` is in
  std::vector<EventId> ascent;   // events to revert, in order
  std::vector<EventId> descent;  // events to call, last first
  const auto walk_to = [&](StateIndex target) {
    StateIndex up = at;
    StateIndex down = target;
    ascent.clear();
    descent.clear();
    while (depth[up] > depth[down]) {
      ascent.push_back(result.via[up]);
      up = result.parent[up];
    }
    while (depth[down] > depth[up]) {
      descent.push_back(result.via[down]);
      down = result.parent[down];
    }
    while (up != down) {
      ascent.push_back(result.via[up]);
      up = result.parent[up];
      descent.push_back(result.via[down]);
      down = result.parent[down];
    }
    std::optional<E> rebuilt;
    if (ascent.size() + descent.size() > kRebuildDistance) {
      rebuilt = rebuild_state(start, result.path_to(target));
    }
    if (rebuilt) {
      engine = std::move(*rebuilt);
    } else {
      for (const EventId event : ascent) engine.revert_event(event);
      for (auto event = descent.rbegin(); event != descent.rend(); ++event) {
        engine.call_event(*event);
      }
    }
    at = target;
    assert(state_hash(engine, scratch) == hashes[target]);
  };

  const std::uint64_t start_hash = state_hash(start, scratch);
  seen.insert(start_hash);
  result.parent.push_back(0);
  result.via.push_back(0);
  depth.push_back(0);
  hashes.push_back(start_hash);

  std::vector<StateIndex> level{0};
  std::vector<StateIndex> next;
  std::size_t since_progress = 0;
  while (!level.empty()) {
    for (const StateIndex state : level) {
      walk_to(state);
      const std::vector<EventId> callable = engine.callable_events();
      for (const EventId event : callable) {
        if (event >= result.first_callable.size()) {
          result.first_callable.resize(event + 1, kNoState);
        }
        if (result.first_callable[event] == kNoState) result.first_callable[event] = state;
      }
      const std::vector<EventId> candidates = candidate_events(callable, dialogs);
      if (candidates.empty()) result.endings.push_back(state);

      for (const EventId event : candidates) {
        engine.call_event(event);
        const std::uint64_t hash = state_hash(engine, scratch);
        engine.revert_event(event);
        if (!seen.insert(hash)) continue;
        if (result.parent.size() >= options.max_states) {
          result.complete = false;
          return result;
        }
        next.push_back(static_cast<StateIndex>(result.parent.size()));
        result.parent.push_back(state);
        result.via.push_back(event);
        depth.push_back(depth[state] + 1);
        hashes.push_back(hash);
      }
      if (options.progress && ++since_progress >= 1024) {
        since_progress = 0;
        options.progress(result.parent.size());
      }
    }
    level.swap(next);
    next.clear();
  }
  return result;
}

}  // namespace quillon::check
