// Helpers for the story-file fuzz targets: a check that stops the run so the fuzzer records the
// input, and a cursor that hands out the fuzz bytes as small choices.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quillon::fuzz {

// An invariant of the code under test; a broken one must reach the fuzzer as a crash.
inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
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
