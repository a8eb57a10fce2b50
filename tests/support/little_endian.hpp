// Little-endian bytes written out by hand, for tests that state the exact bytes of engine
// records and save files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace quillon::test_support {

inline std::string le32(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

inline std::string le64(std::uint64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// One 32-bit word after the other (a Petri net file or record counts).
inline std::string le32_words(std::initializer_list<std::uint32_t> values) {
  std::string bytes;
  for (const std::uint32_t value : values) bytes += le32(value);
  return bytes;
}

}  // namespace quillon::test_support
