// Breadth-first search over the states a reader can reach, written once against the StoryEngine
// contract and what each engine states for the search (SearchableStory). The checker explores
// a story with it; quillon --start-at finds the shortest way to a dialog. A state is known by
// the key its engine keeps (a digest of the record; of the marking for a Petri net). Per state
// only that key, its predecessor, the event that led there and its depth are kept, so memory
// grows with the number of states, not with their size, and a step costs what it changes.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dialog/dialog_script.hpp"
#include "story/story_engine.hpp"
#include "util/flat_index.hpp"

namespace quillon {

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

struct SearchOptions {
  std::size_t max_states = 1'000'000;
  // Called now and then with the number of states seen.
  std::function<void(std::size_t)> progress = {};
  // Whether to note which event can follow which (SearchResult::follows), for the picture.
  bool note_follows = false;
  // Stops the search at the first state in which one of these events is a forward candidate:
  // SearchResult::first_callable of that event is then that state, and the search is not
  // complete. Empty: the search goes on to the end.
  std::vector<EventId> until_candidate = {};
};

// Before the first event: the `previous` of SearchResult::follows at the start.
inline constexpr EventId kStartEvent = UINT32_MAX;

struct SearchResult {
  bool complete = true;  // false: the bound (or SearchOptions::until_candidate) stopped it
  // Per state, in the order found (state 0 is the start): the state it was reached from and
  // the event called on the way. Following them back gives a shortest way from the start.
  std::vector<StateIndex> parent;
  std::vector<EventId> via;
  std::vector<StateIndex> endings;  // expanded states without a forward candidate
  // Per event number: the first state in which it is callable, or kNoState.
  std::vector<StateIndex> first_callable;
  // Loops the reader can never leave: cycles of states each with a single forward candidate,
  // which leads to the next state of the cycle. Each starts at the state of the cycle found
  // first (the nearest to the start); events[i] leads from states[i] on.
  struct Loop {
    std::vector<StateIndex> states;
    std::vector<EventId> events;
  };
  std::vector<Loop> closed_loops;
  // With SearchOptions::note_follows: each pair (previous, next) of events the reader can play
  // one after the other, once, in the order found; previous is kStartEvent at the start.
  std::vector<std::pair<EventId, EventId>> follows;
  // With note_follows: the events after which the story can end, in number order.
  std::vector<EventId> ending_events;

  std::size_t state_count() const { return parent.size(); }
  bool ever_callable(EventId event) const {
    return event < first_callable.size() && first_callable[event] != kNoState;
  }
  // The events called from the start to the state, in order.
  std::vector<EventId> path_to(StateIndex state) const;
};

// One state with a single forward candidate: where it leads. `next` is kNoState while that
// state is known by its key alone (it was found before), or when the search stopped first.
struct SingleWay {
  StateIndex state;
  EventId event;
  StateIndex next;
  std::uint64_t next_key;
};

// Per event number: whether it has a dialog with at least one block.
std::vector<bool> playable_events(const EventDialogs& dialogs);

// Fills result.closed_loops from the single ways of the search (in state order) and the key of
// every state.
void find_closed_loops(SearchResult& result, std::vector<SingleWay> ways,
                       const std::vector<std::uint64_t>& keys);

// Explores every state reachable from `start` by calling forward candidates (callable events
// with a dialog of at least one block), as the player does, until none is new or
// `options.max_states` states are known.
//
// A working state walks the tree of first discoveries: from one state of a breadth level to
// the next it reverts the events up to their common ancestor and calls the events down from
// there, and every successor is an event called and reverted again, as the player does when the
// reader goes back. Consecutive states of a level are mostly siblings, so the walk is short.
// Where a level spreads over long routes that part early, each route gets a working state of
// its own (up to kWorkingStates), so the walk stays a step or two per state instead of going
// back to where the routes part. Nothing of a state but its key and its tree link is kept.
inline constexpr std::size_t kWorkingStates = 4;
// A walk longer than this makes a new working state, while there are fewer than the most.
inline constexpr std::size_t kLongWalk = 16;

template <SearchableStory E>
SearchResult search_states(const E& start, const EventDialogs& dialogs,
                           const SearchOptions& options) {
  assert(options.max_states >= 1);
  SearchResult result;
  HashSet seen;
  // With note_follows: the pairs of result.follows, each state's candidates, and every step of
  // the search with the key of the state it leads to.
  HashSet followed;
  std::vector<std::vector<EventId>> candidates_of;
  struct Step {
    EventId event;
    std::uint64_t key;
  };
  std::vector<Step> steps;
  std::unordered_map<std::uint64_t, StateIndex> index_of;
  if (options.note_follows) index_of.emplace(start.search_state().state_key(), 0);
  std::vector<std::uint32_t> depth;
  std::vector<std::uint64_t> keys;  // per state
  std::vector<SingleWay> single_ways;
  const std::vector<bool> playable = playable_events(dialogs);

  struct Working {
    decltype(start.search_state()) state;
    StateIndex at;  // the state it is in
  };
  std::vector<Working> working;
  working.push_back({start.search_state(), 0});
  std::size_t last = 0;  // the working state used last, the likeliest to be near the next
  // The calls and reverts from one state to another through the tree, or `cap` if as many.
  const auto distance = [&](StateIndex from, StateIndex to, std::size_t cap) {
    std::size_t steps = 0;
    for (; from != to && steps < cap; ++steps) {
      if (depth[from] >= depth[to]) {
        from = result.parent[from];
      } else {
        to = result.parent[to];
      }
    }
    return steps;
  };
  std::vector<EventId> ascent;   // events to revert, in order
  std::vector<EventId> descent;  // events to call, last first
  const auto walk_to = [&](StateIndex target) -> Working& {
    // The nearest working state, by bounds that double: finding it costs about the shortest
    // walk for each working state, never a long walk measured in full.
    std::size_t nearest = last;
    std::size_t walk = SIZE_MAX;
    for (std::size_t bound = 2; walk == SIZE_MAX; bound *= 2) {
      for (std::size_t i = 0; i < working.size(); ++i) {
        const std::size_t w = (last + i) % working.size();
        if (const std::size_t steps = distance(working[w].at, target, bound);
            steps < bound && steps < walk) {
          walk = steps;
          nearest = w;
        }
      }
    }
    if (walk > kLongWalk && working.size() < kWorkingStates) {
      working.push_back(working[nearest]);  // the nearest stays on its route
      nearest = working.size() - 1;
    }
    last = nearest;
    Working& engine = working[nearest];
    StateIndex up = engine.at;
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
    for (const EventId event : ascent) engine.state.revert_event(event);
    for (auto event = descent.rbegin(); event != descent.rend(); ++event) {
      engine.state.call_event(*event);
    }
    engine.at = target;
    assert(engine.state.state_key() == keys[target]);
    return engine;
  };

  const std::uint64_t start_key = working[0].state.state_key();
  seen.insert(start_key);
  result.parent.push_back(0);
  result.via.push_back(0);
  depth.push_back(0);
  keys.push_back(start_key);

  std::vector<StateIndex> level{0};
  std::vector<StateIndex> next;
  std::vector<EventId> candidates;
  std::size_t since_progress = 0;
  while (!level.empty() && result.complete) {
    for (const StateIndex state : level) {
      auto& engine = walk_to(state).state;
      candidates.clear();
      for (const EventId event : engine.callable_events()) {
        if (event >= result.first_callable.size()) {
          result.first_callable.resize(event + 1, kNoState);
        }
        if (result.first_callable[event] == kNoState) result.first_callable[event] = state;
        if (event < playable.size() && playable[event]) candidates.push_back(event);
      }
      if (candidates.empty()) result.endings.push_back(state);
      if (std::ranges::any_of(candidates, [&](EventId event) {
            return std::ranges::find(options.until_candidate, event) !=
                   options.until_candidate.end();
          })) {
        result.complete = false;
        break;
      }
      if (options.note_follows) {
        if (state >= candidates_of.size()) candidates_of.resize(state + 1);
        candidates_of[state] = candidates;
      }

      for (const EventId event : candidates) {
        engine.call_event(event);
        const std::uint64_t key = engine.state_key();
        engine.revert_event(event);
        const bool is_new = seen.insert(key);
        if (is_new && result.parent.size() >= options.max_states) {
          result.complete = false;
          break;
        }
        if (options.note_follows) steps.push_back({event, key});
        if (candidates.size() == 1) {
          single_ways.push_back(
              {.state = state,
               .event = event,
               .next = is_new ? static_cast<StateIndex>(result.parent.size()) : kNoState,
               .next_key = key});
        }
        if (!is_new) continue;
        next.push_back(static_cast<StateIndex>(result.parent.size()));
        result.parent.push_back(state);
        result.via.push_back(event);
        depth.push_back(depth[state] + 1);
        keys.push_back(key);
        if (options.note_follows) index_of.emplace(key, static_cast<StateIndex>(keys.size() - 1));
      }
      if (!result.complete) break;
      if (options.progress && ++since_progress >= 1024) {
        since_progress = 0;
        options.progress(result.parent.size());
      }
    }
    level.swap(next);
    next.clear();
  }
  find_closed_loops(result, std::move(single_ways), keys);
  if (options.note_follows) {
    // Every step that leads into a state is followed by each candidate of that state, whichever
    // way the search first found it.
    const auto note = [&](EventId previous, EventId event) {
      const EventId pair[2] = {previous, event};
      if (followed.insert(
              hash_bytes(std::string_view(reinterpret_cast<const char*>(pair), sizeof pair)))) {
        result.follows.emplace_back(previous, event);
      }
    };
    if (!candidates_of.empty()) {
      for (const EventId event : candidates_of[0]) note(kStartEvent, event);
    }
    for (const auto& [event, key] : steps) {
      const auto found = index_of.find(key);
      if (found == index_of.end()) continue;                // beyond the bound
      if (found->second >= candidates_of.size()) continue;  // never expanded
      const std::vector<EventId>& next = candidates_of[found->second];
      if (next.empty()) result.ending_events.push_back(event);
      for (const EventId following : next) note(event, following);
    }
    std::ranges::sort(result.ending_events);
    const auto [first, last] = std::ranges::unique(result.ending_events);
    result.ending_events.erase(first, last);
  }
  return result;
}

}  // namespace quillon
