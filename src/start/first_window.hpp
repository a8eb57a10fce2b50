// What the programs open their window with, from the start-up settings, and the pictures its
// first screen shows, decoded beside the window's opening.
#pragma once

#include <string>
#include <vector>

#include "shell/shell_options.hpp"
#include "start/startup.hpp"

namespace quillon {

// The window's size and font files; it opens as a window (the full screen is the caller's to
// add from the reader's settings, where there are any).
ShellOptions window_options(const StartupSettings& settings);

// The image files the title screen shows: the scene as configured, with nobody speaking.
std::vector<std::string> first_screen_image_files(const StartedStory& story);

}  // namespace quillon
