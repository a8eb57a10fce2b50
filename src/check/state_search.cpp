/*
 * Hashes state bytes, keeps the set of hashes seen, and turns the search tree back into event
 * lists. The search hashes each successor and records it only when HashSet::insert reports a new
 * hash; path_to later follows those records back to state 0. When the walk between two states is
 * long, that path goes to rebuild_state, which makes a Petri net state from call counts instead of
 * single calls.
 */
#include "check/state_search.hpp"

#include <algorithm>
#include <cstring>

namespace quillon::check {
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
    // Of 45 bytes, 32 go through the lanes, 8 through the word loop and 5 arrive here. Zeros pad
    // them; the length mixed in above tells padding from real zero bytes.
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

std::optional<PetriNetStory> rebuild_state(const PetriNetStory& start,
                                           const std::vector<EventId>& events) {
  const std::size_t transitions = start.net().transition_count();
  // Each event indexes this table, so it must be below the transition count; the order of events
  // is not kept. With two transitions, the events 1, 1 give the counts 0 and 2 and a record of 20
  // bytes.
  std::vector<std::uint64_t> calls(transitions, 0);
  for (const EventId event : events) ++calls[event];
  // The record, written here rather than through a sink: eight bytes per call count.
  std::string record(4 + 8 * transitions, '\0');
  for (int i = 0; i < 4; ++i) record[i] = static_cast<char>((transitions >> (8 * i)) & 0xff);
  for (std::size_t t = 0; t < transitions; ++t) {
    for (int i = 0; i < 8; ++i) {
      record[4 + 8 * t + i] = static_cast<char>((calls[t] >> (8 * i)) & 0xff);
    }
  }
  ByteSource source(record);
  auto rebuilt = start.read_record(source);
  if (!rebuilt) return std::nullopt;
  return std::move(*rebuilt);
}

std::vector<EventId> SearchResult::path_to(StateIndex state) const {
  std::vector<EventId> events;
  // State 0 is its own parent, so the loop has to stop there. With parent {0, 0, 1} and via {0, 4,
  // 7}, state 2 collects 7, 4, which is reversed to 4, 7.
  while (state != 0) {
    events.push_back(via[state]);
    state = parent[state];
  }
  std::reverse(events.begin(), events.end());
  return events;
}

}  // namespace quillon::check
