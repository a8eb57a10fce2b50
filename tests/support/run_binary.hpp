// Runs the built quillon binary as a reader would and captures its standard error and status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace quillon::test_support {

struct RunResult {
  int status = -1;
  std::string err;
};

inline std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs `quillon args...` in `cwd` with no display, standard output discarded. Sound goes to
// SDL's silent driver, so a machine without a sound card prints nothing about it.
inline RunResult run_quillon(
    const std::vector<std::string>& args, const std::string& cwd = ".",
    const std::string& env = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy") {
  std::string command = "cd " + shell_quote(cwd) + " && " + env + " " + QUILLON_BINARY;
  for (const auto& arg : args) command += " " + shell_quote(arg);
  command += " 2>&1 >/dev/null";
  RunResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.err.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace quillon::test_support
