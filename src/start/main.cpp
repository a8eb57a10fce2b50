// quillon: plays a story described by the configuration files named on the command line.
#include <string>
#include <vector>

#include "start/launcher.hpp"
#include "util/diagnostics.hpp"

int main(int argc, char** argv) {
  quillon::StderrDiagnostics diag;
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto input = quillon::launch(args, diag);
  if (!input) return input.error();
  return 0;
}
