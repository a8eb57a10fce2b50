#include "story/petri/net_file.hpp"

#include <vector>

#include "story/story_engine.hpp"
#include "util/files.hpp"

namespace quillon {

namespace {

std::unexpected<NetFileError> malformed() {
  return std::unexpected(NetFileError{std::string(kNotAPetriNet)});
}

}  // namespace

std::expected<PetriNet, NetFileError> parse_net_words(std::span<const std::uint32_t> words) {
  // All sums in 64 bits: every count is below 2^32, so nothing here can overflow.
  const std::uint64_t n = words.size();
  if (n < 2) return malformed();
  const std::uint64_t place_count = words[0];
  if (n < place_count + 2) return malformed();
  const std::uint64_t transition_count = words[place_count + 1];
  // What the file must hold at least: the counts, and every list length read so far.
  std::uint64_t required = place_count + 2 + 2 * transition_count;
  if (n < required) return malformed();

  std::vector<std::uint64_t> initial(words.begin() + 1, words.begin() + 1 + place_count);
  std::vector<Transition> transitions(transition_count);
  std::size_t at = place_count + 2;
  const auto read_list = [&](std::vector<PlaceIndex>& list) {
    const std::uint32_t length = words[at++];
    required += length;
    if (required > n) return false;
    list.assign(words.begin() + at, words.begin() + at + length);
    at += length;
    return true;
  };
  for (Transition& transition : transitions) {
    if (!read_list(transition.outputs) || !read_list(transition.inputs)) return malformed();
  }
  // A place index past the places would make the net point outside itself.
  auto net = PetriNet::build(std::move(initial), std::move(transitions));
  if (!net) return malformed();
  return std::move(*net);
}

std::expected<PetriNet, NetFileError> parse_net_file(std::string_view bytes) {
  if (bytes.size() % 4 != 0) return std::unexpected(NetFileError{std::string(kShortReadText)});
  std::vector<std::uint32_t> words(bytes.size() / 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b) {
      word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 * i + b])) << (8 * b);
    }
    words[i] = word;
  }
  return parse_net_words(words);
}

std::expected<PetriNet, NetFileError> read_net_file(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return std::unexpected(NetFileError{std::move(bytes).error().text});
  return parse_net_file(*bytes);
}

}  // namespace quillon
