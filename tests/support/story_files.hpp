// A story's files in a test's temporary directory: written by the test (tale.qlx and tale.pk,
// and a multilinear story's description and aspects), copied from the shipped examples, and the
// files the player writes read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/temp_dir.hpp"

namespace quillon::test_support {

// tale.qlx with `config` and tale.pk with `dialogs`.
inline void write_story(const TempDir& dir, std::string_view config, std::string_view dialogs) {
  dir.write("tale.qlx", config);
  dir.write("tale.pk", dialogs);
}

// A multilinear story over one aspect, road, which starts at start: tale.qlx names tale.mld and
// tale.aspects and goes on with `config`; tale.mld holds `description`.
inline void write_road_story(const TempDir& dir, std::string_view config,
                             std::string_view description, std::string_view dialogs) {
  write_story(dir, "# Path\nmultilinear tale.mld\naspects tale.aspects\n" + std::string(config),
              dialogs);
  dir.write("tale.aspects", "road: start\n");
  dir.write("tale.mld", description);
}

// A copy of examples/<name>, without the saves and reader settings a developer may have left
// beside it by playing it.
inline void copy_example(const std::string& name, const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path from = fs::path(QUILLON_SOURCE_DIR) / "examples" / name;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path relative = fs::relative(entry.path(), from);
    const std::string first = relative.begin()->string();
    if (first.ends_with(".saves") || first.ends_with(".usr")) continue;
    const fs::path to = fs::path(dir.path()) / relative;
    if (entry.is_directory()) {
      fs::create_directories(to);
    } else {
      fs::copy_file(entry.path(), to);
    }
  }
}

// The bytes of the file at `path`; empty when there is none.
inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quillon::test_support
