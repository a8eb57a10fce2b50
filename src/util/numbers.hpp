// Number syntax of the text files: decimal integers with an optional leading '+' (and '-' for
// signed types), range-checked; 32-bit floats with optional sign, fraction and exponent, and
// inf, infinity, nan in any letter case. The whole text must be the number: no blanks, no hex.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::int32_t> parse_i32(std::string_view text);
std::optional<std::int64_t> parse_i64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);

// Shortest decimal text that reads back as the same float, never with an exponent
// (1, 0.5, 1.1, 0.0001, 100000). Infinities and nan are written as inf, -inf and NaN.
std::string format_f32(float value);

}  // namespace quillon
