// quillon: plays a story described by the configuration files named on the command line.
#include <string>
#include <vector>

#include "start/launcher.hpp"
#include "start/startup.hpp"
#include "util/diagnostics.hpp"

int main(int argc, char** argv) {
  quillon::StderrDiagnostics diag;
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto input = quillon::launch(args, diag);
  if (!input) return input.error();
  auto started = quillon::start_story(std::move(*input), diag);
  if (!started) {
    diag.line(started.error().message);
    return started.error().exit_status;
  }
  return 0;
}
