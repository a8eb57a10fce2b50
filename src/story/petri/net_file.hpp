// The net file: a Petri net as unsigned 32-bit little-endian words (places with their initial
// tokens, then each transition's output and input place lists). Reading checks every count
// against the words present and every place index against the place count.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "story/petri/petri_net.hpp"

namespace quillon {

inline constexpr std::string_view kNotAPetriNet = "File does not represent a petri net";

// The system's error text, the short-read text, or kNotAPetriNet.
struct [[nodiscard]] NetFileError {
  std::string text;
  std::string message() const { return text; }
};

// Words: P, P initial token counts, T, then per transition m, m output places, k, k input
// places. Words after the last transition are ignored.
[[nodiscard]] std::expected<PetriNet, NetFileError> parse_net_words(
    std::span<const std::uint32_t> words);

// The file's bytes; a size that is not a multiple of 4 fails like a short read.
[[nodiscard]] std::expected<PetriNet, NetFileError> parse_net_file(std::string_view bytes);

[[nodiscard]] std::expected<PetriNet, NetFileError> read_net_file(const std::string& path);

}  // namespace quillon
