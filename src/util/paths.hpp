// Path text rules used by the configuration: joining to a base directory and replacing a file
// name's extension. Paths are plain strings; nothing here touches the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// p itself when it starts with '/'; otherwise base, a '/' unless base is empty or already ends
// in '/', then p. An empty p gives base with a trailing '/'.
std::string join_path(std::string_view base, std::string_view p);

// The last component of a path, ignoring trailing slashes ("a/b/" gives "b", "/" gives "/").
std::string_view file_name(std::string_view path);

// A file name split at its last dot, unless that dot is the name's first character (".hidden"
// is all stem and has no extension; so are "." and "..").
struct FileNameParts {
  std::string_view stem;
  std::optional<std::string_view> extension;
};
FileNameParts split_file_name(std::string_view name);

// Replaces the extension of the last component (the part after its last dot, when that dot is
// not the component's first character) by `extension`; a component without one gets ".ext".
std::string replace_extension(std::string_view path, std::string_view extension);

}  // namespace quillon
