/*
 * Packs a linked shader program and its key into one self-checking run of bytes, unpacks it again,
 * and keeps it as a single file in the user's cache folder. Storing encodes the program and
 * replaces the file; loading reads the file and returns a program only if magic, lengths, checksum
 * and key all agree. Failures come back as an empty result or a skipped write, so the caller must
 * always be ready to compile. Both paths are fixed at construction, and no program is held in
 * memory between calls.
 */
#include "shell/program_cache.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "util/files.hpp"
#include "util/paths.hpp"

namespace quillon {
namespace {

// The layout of a file, all numbers little-endian:
//   magic (8 bytes) | key length (4) | binary format (4) | binary length (4) | key | binary |
//   checksum of everything before it (8)
constexpr std::string_view kMagic = "QLPROG\x01\n";
// 8 + 12 = 20, the offset at which the key starts.
constexpr std::size_t kHeaderBytes = kMagic.size() + 3 * 4;
constexpr std::size_t kChecksumBytes = 8;
// A program's binary is tens of kilobytes; a file far larger than that is not ours.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
constexpr std::string_view kFileName = "shader-program";

// 64-bit FNV-1a: damage anywhere in the file changes it.
std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

// Lowest byte first on any machine: 300 in 4 bytes becomes 2c 01 00 00. Bits beyond `bytes` are
// dropped.
void put_number(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The caller must have checked that `at + bytes` lies inside `in`. Without the unsigned cast, a
// byte above 0x7f could sign-extend and set every higher bit.
std::uint64_t get_number(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
  }
  return value;
}

}  // namespace

std::string encode_program_file(std::string_view key, const ProgramBinary& binary) {
  std::string out;
  out.reserve(kHeaderBytes + key.size() + binary.bytes.size() + kChecksumBytes);
  out.append(kMagic);
  put_number(out, key.size(), 4);
  put_number(out, binary.format, 4);
  put_number(out, binary.bytes.size(), 4);
  out.append(key);
  out.append(binary.bytes);
  // The checksum is computed before put_number appends anything, so it does not cover itself.
  put_number(out, checksum(out), 8);
  return out;
}

std::optional<ProgramBinary> decode_program_file(std::string_view file, std::string_view key) {
  // At least 28 bytes, so the fixed-offset reads below stay in bounds.
  if (file.size() < kHeaderBytes + kChecksumBytes || !file.starts_with(kMagic)) return {};
  const std::uint64_t key_bytes = get_number(file, kMagic.size(), 4);
  const auto format = static_cast<std::uint32_t>(get_number(file, kMagic.size() + 4, 4));
  const std::uint64_t binary_bytes = get_number(file, kMagic.size() + 8, 4);
  // Both lengths are below 2^32, so the sum cannot overflow.
  if (file.size() != kHeaderBytes + key_bytes + binary_bytes + kChecksumBytes) return {};
  const std::size_t body = file.size() - kChecksumBytes;
  if (get_number(file, body, 8) != checksum(file.substr(0, body))) return {};
  if (file.substr(kHeaderBytes, key_bytes) != key) return {};
  // An intact file with an empty binary counts as a miss.
  if (binary_bytes == 0) return {};
  return ProgramBinary{format, std::string(file.substr(kHeaderBytes + key_bytes, binary_bytes))};
}

std::optional<std::string> program_cache_folder(std::optional<std::string_view> xdg_cache_home,
                                                std::optional<std::string_view> home) {
  // An empty value fails this test just as a relative one does, and HOME is tried next.
  if (xdg_cache_home && xdg_cache_home->starts_with('/')) {
    return join_path(*xdg_cache_home, "quillon");
  }
  if (home && home->starts_with('/')) return join_path(join_path(*home, ".cache"), "quillon");
  return std::nullopt;
}

// `folder_` is declared first and so initialised first; `file_` must be built from it, as the
// parameter has been moved from by then.
ProgramCache::ProgramCache(std::string folder)
    : folder_(std::move(folder)), file_(join_path(folder_, kFileName)) {}

std::optional<ProgramCache> ProgramCache::from_environment() {
  const auto value = [](const char* name) -> std::optional<std::string_view> {
    const char* text = std::getenv(name);
    if (text == nullptr) return std::nullopt;
    return std::string_view(text);
  };
  auto folder = program_cache_folder(value("XDG_CACHE_HOME"), value("HOME"));
  if (!folder) return std::nullopt;
  return ProgramCache(std::move(*folder));
}

std::optional<ProgramBinary> ProgramCache::load(std::string_view key) const {
  auto bytes = read_file(file_, ReadLimit{.max_bytes = kMaxFileBytes});
  if (!bytes) return std::nullopt;
  return decode_program_file(*bytes, key);
}

void ProgramCache::store(std::string_view key, const ProgramBinary& binary) const {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return;
  // Refusing a link keeps a cache folder shared by accident from writing elsewhere.
  (void)write_file_atomically(file_, encode_program_file(key, binary), LinkHandling::refuse);
}

}  // namespace quillon
