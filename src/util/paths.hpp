// Path text rules used by the configuration: joining to a base directory and replacing a file
// name's extension. Paths are plain strings; nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

// p itself when it starts with '/'; otherwise base, a '/' unless base is empty or already ends
// in '/', then p. An empty p gives base with a trailing '/'.
std::string join_path(std::string_view base, std::string_view p);

// Replaces the extension of the last component (the part after its last dot, when that dot is
// not the component's first character) by `extension`; a component without one gets ".ext".
std::string replace_extension(std::string_view path, std::string_view extension);

}  // namespace quillon
