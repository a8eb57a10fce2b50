// Shared pieces of the fuzz targets: a diagnostics sink that formats every message and drops
// it, a check that stops the run when a property of the readers does not hold, splitting one
// fuzz input into the several texts a target needs, and reading fuzz bytes as small choices.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "util/diagnostics.hpp"

namespace quillon::fuzz {

// Messages are built (so their formatting runs) and forgotten, so a long run keeps no memory.
class DropDiagnostics final : public Diagnostics {
 public:
  void line(std::string text) override { count += text.size() > 0 ? 1 : 0; }
  std::size_t count = 0;
};

// A property that must hold for every input; when it does not, the run ends as a crash so the
// fuzzer keeps the input.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}

// The input cut at every line that is exactly `separator`; there is always at least one part.
inline std::vector<std::string_view> split_parts(std::string_view data,
                                                 std::string_view separator) {
  std::vector<std::string_view> parts;
  const std::string marker = "\n" + std::string(separator) + "\n";
  for (;;) {
    const std::size_t at = data.find(marker);
    if (at == std::string_view::npos) break;
    parts.push_back(data.substr(0, at + 1));
    data.remove_prefix(at + marker.size());
  }
  parts.push_back(data);
  return parts;
}

// Bytes read one by one as choices; once they run out every choice is 0.
class Choices {
 public:
  explicit Choices(std::string_view bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  unsigned next() { return empty() ? 0u : static_cast<unsigned char>(bytes_[at_++]); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace quillon::fuzz
