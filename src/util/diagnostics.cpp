#include "util/diagnostics.hpp"

#include <cstdio>

namespace quillon {

void StderrDiagnostics::line(std::string text) {
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace quillon
