// The shell's entry: connects to the display, opens the window when the loop starts, runs the
// frame loop with the client until it ends the loop, and returns the exit-status cell.
#pragma once

#include "shell/frame_client.hpp"
#include "shell/shell_options.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// 0 after the client ended the loop; 1 when there is no display server or the window, GPU,
// canvas or built-in fonts could not be set up (reported through `diagnostics`).
int run_window(const ShellOptions& options, FrameClient& client, Diagnostics& diagnostics);

}  // namespace quillon
