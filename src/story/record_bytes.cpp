/*
 * Turns unsigned integers into record bytes and back, least significant byte first: shifts pick
 * the bytes, so the host's byte order plays no part. Reads take from the front of the source's
 * unread rest, so values must be read in the order and width they were written.
 */
#include <array>

#include "story/story_engine.hpp"

namespace quillon {

namespace {

template <typename T>
std::expected<void, WriteError> write_le(ByteSink& sink, T value) {
  std::array<char, sizeof(T)> bytes;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  }
  return sink.write(std::string_view(bytes.data(), bytes.size()));
}

template <typename T>
T decode_le(std::string_view bytes) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // Without the step through unsigned char, a negative char would widen with ones and spoil the
    // higher bytes.
    value |= static_cast<T>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return value;
}

}  // namespace

std::expected<void, WriteError> write_u32(ByteSink& sink, std::uint32_t value) {
  return write_le(sink, value);
}

std::expected<void, WriteError> write_u64(ByteSink& sink, std::uint64_t value) {
  return write_le(sink, value);
}

// A short source fails before anything is taken, so the rest stays whole.
std::expected<std::string_view, ReadError> ByteSource::read_bytes(std::size_t count) {
  if (count > rest_.size()) return std::unexpected(ReadError{std::string(kShortReadText)});
  std::string_view taken = rest_.substr(0, count);
  rest_.remove_prefix(count);
  return taken;
}

std::expected<std::uint32_t, ReadError> ByteSource::read_u32() {
  auto bytes = read_bytes(4);
  if (!bytes) return std::unexpected(std::move(bytes).error());
  return decode_le<std::uint32_t>(*bytes);
}

std::expected<std::uint64_t, ReadError> ByteSource::read_u64() {
  auto bytes = read_bytes(8);
  if (!bytes) return std::unexpected(std::move(bytes).error());
  return decode_le<std::uint64_t>(*bytes);
}

}  // namespace quillon
