#include "story/state_search.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <unordered_map>

namespace quillon {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

std::uint64_t rotl(std::uint64_t x, int r) {
  return (x << r) | (x >> (64 - r));
}

std::uint64_t round(std::uint64_t acc, std::uint64_t word) {
  acc += word * kPrime2;
  return rotl(acc, 31) * kPrime1;
}

std::uint64_t avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace

std::uint64_t hash_bytes(std::string_view bytes) {
  // Four independent lanes over 32-byte stripes keep the multiplier busy on long records (a
  // Petri net marking is 8 bytes per place); shorter tails go word by word.
  std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  const char* data = bytes.data();
  std::size_t pos = 0;
  for (; pos + 32 <= bytes.size(); pos += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, data + pos + 8 * lane, 8);
      lanes[lane] = round(lanes[lane], word);
    }
  }
  std::uint64_t acc = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) +
                      rotl(lanes[3], 18) + bytes.size() * kPrime3;
  for (; pos + 8 <= bytes.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + pos, 8);
    acc = round(acc, word);
  }
  if (pos < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + pos, bytes.size() - pos);
    acc = round(acc, word ^ 0xff);
  }
  return avalanche(acc);
}

bool HashSet::insert(std::uint64_t hash) {
  if (hash == 0) hash = 1;
  return index_.insert(Slot{hash}, [hash](const Slot& slot) { return slot.value == hash; }).second;
}

std::vector<bool> playable_events(const EventDialogs& dialogs) {
  std::vector<bool> playable(dialogs.empty() ? 0 : dialogs.rbegin()->first + 1, false);
  for (const auto& [event, script] : dialogs) playable[event] = !script.blocks.empty();
  return playable;
}

void find_closed_loops(SearchResult& result, std::vector<SingleWay> ways,
                       const std::vector<std::uint64_t>& keys) {
  // The states that ways lead back to are known by their keys; each key is looked up once.
  std::unordered_map<std::uint64_t, StateIndex> state_of;
  for (const SingleWay& way : ways) {
    if (way.next == kNoState) state_of.emplace(way.next_key, kNoState);
  }
  if (!state_of.empty()) {
    for (StateIndex state = 0; state < keys.size(); ++state) {
      const auto found = state_of.find(keys[state]);
      if (found != state_of.end() && found->second == kNoState) found->second = state;
    }
  }
  std::vector<std::uint32_t> way_of(keys.size(), UINT32_MAX);  // index into ways
  for (std::size_t i = 0; i < ways.size(); ++i) {
    SingleWay& way = ways[i];
    if (way.next == kNoState) {
      // A key seen again is the key of a state found before.
      const auto found = state_of.find(way.next_key);
      assert(found != state_of.end() && found->second != kNoState);
      way.next = found->second;
    }
    way_of[way.state] = static_cast<std::uint32_t>(i);
  }
  const auto next_of = [&](StateIndex state) {
    return way_of[state] == UINT32_MAX ? kNoState : ways[way_of[state]].next;
  };

  // Every state has at most one way on, so following ways from each state in turn finds every
  // cycle once: a walk that meets a state of its own has closed one, a walk that meets a state
  // of an earlier walk has not.
  std::vector<std::uint32_t> walked_by(keys.size(), 0);
  std::uint32_t walk = 0;
  for (StateIndex from = 0; from < keys.size(); ++from) {
    if (walked_by[from] != 0 || way_of[from] == UINT32_MAX) continue;
    ++walk;
    StateIndex state = from;
    while (state != kNoState && walked_by[state] == 0) {
      walked_by[state] = walk;
      state = next_of(state);
    }
    if (state == kNoState || walked_by[state] != walk) continue;
    SearchResult::Loop loop;
    StateIndex first = state;
    for (StateIndex s = next_of(state); s != state; s = next_of(s)) first = std::min(first, s);
    StateIndex s = first;
    do {
      loop.states.push_back(s);
      loop.events.push_back(ways[way_of[s]].event);
      s = next_of(s);
    } while (s != first);
    result.closed_loops.push_back(std::move(loop));
  }
  std::ranges::sort(result.closed_loops, {},
                    [](const SearchResult::Loop& loop) { return loop.states.front(); });
}

std::vector<EventId> SearchResult::path_to(StateIndex state) const {
  std::vector<EventId> events;
  while (state != 0) {
    events.push_back(via[state]);
    state = parent[state];
  }
  std::reverse(events.begin(), events.end());
  return events;
}

}  // namespace quillon
