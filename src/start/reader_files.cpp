#include "start/reader_files.hpp"

#include <fcntl.h>
#include <fmt/core.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "start/startup.hpp"
#include "util/paths.hpp"

namespace quillon {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> account_home() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

// 32-bit FNV-1a: small, and the same on every machine and in every version, which the folder
// name needs.
std::uint32_t path_hash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// The main file's path as one string whatever way the reader named it.
std::string absolute_main_path(std::string_view main_path) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(main_path), error);
  if (error) return std::string(main_path);
  fs::path resolved = fs::weakly_canonical(path, error);
  return (error ? path.lexically_normal() : resolved).string();
}

bool may_create_in(const std::string& directory) {
  return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Makes the missing directories of `path` with mode 0700 (the data directory is the reader's
// alone); true when it is a directory afterwards.
bool make_private_directories(const fs::path& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return true;
  if (path.has_parent_path() && path.parent_path() != path &&
      !make_private_directories(path.parent_path())) {
    return false;
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return fs::is_directory(path, error);
}

}  // namespace

ReaderHome reader_home_from_environment() {
  ReaderHome home{.xdg_data_home = environment_value("XDG_DATA_HOME"),
                  .home = environment_value("HOME")};
  if (!home.home || home.home->empty()) home.home = account_home();
  return home;
}

std::optional<std::string> reader_data_directory(const ReaderHome& home) {
  if (home.xdg_data_home && home.xdg_data_home->starts_with('/')) {
    return join_path(*home.xdg_data_home, "quillon");
  }
  if (home.home && home.home->starts_with('/')) {
    return join_path(join_path(*home.home, ".local/share"), "quillon");
  }
  return std::nullopt;
}

std::string story_data_folder(std::string_view data_dir, std::string_view main_path) {
  const std::string_view stem = split_file_name(file_name(main_path)).stem;
  return join_path(data_dir,
                   fmt::format("{}-{:08x}", stem, path_hash(absolute_main_path(main_path))));
}

bool directory_is_writable(const std::string& path) {
  std::error_code error;
  fs::path current = fs::absolute(fs::path(path), error).lexically_normal();
  if (error) return false;
  // The save directory itself when it is there; otherwise the first directory above it that
  // is, in which the missing ones would be made.
  for (;;) {
    struct stat info {};
    if (::stat(current.c_str(), &info) == 0) {
      return S_ISDIR(info.st_mode) && may_create_in(current.string());
    }
    // Only a missing entry can be made; any other failure (a component that is a file, a
    // directory that may not be searched) means nothing can be made below it.
    if (errno != ENOENT) return false;
    if (!current.has_parent_path() || current.parent_path() == current) return false;
    current = current.parent_path();
  }
}

bool file_is_writable(const std::string& path) {
  std::error_code error;
  // The file is replaced by a new one made beside the file a symbolic link leads to.
  fs::path target = fs::absolute(fs::path(path), error);
  if (error) return false;
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    target = fs::weakly_canonical(target, error);
    if (error) return false;
  }
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return false;
    }
  } else if (errno != ENOENT) {
    return false;
  }
  const fs::path directory = target.lexically_normal().parent_path();
  struct stat dir_info {};
  return ::stat(directory.c_str(), &dir_info) == 0 && S_ISDIR(dir_info.st_mode) &&
         may_create_in(directory.string());
}

StartupSettings take_reader_startup_settings(LaunchInput& input, const ReaderHome& home) {
  const bool save_dir_given = input.config.contains("Path:save");
  const bool user_settings_given = input.config.contains("Path:user-settings");
  StartupSettings settings = take_startup_settings(input);
  const bool move_saves = !save_dir_given && !directory_is_writable(settings.save_dir);
  const bool move_user_settings =
      !user_settings_given && !file_is_writable(settings.user_settings_path);
  if (!move_saves && !move_user_settings) return settings;

  const std::optional<std::string> data_dir = reader_data_directory(home);
  if (!data_dir) return settings;
  const std::string folder = story_data_folder(*data_dir, input.main_path);
  if (!make_private_directories(fs::path(folder)) || !may_create_in(folder)) return settings;
  if (move_saves) settings.save_dir = join_path(folder, file_name(settings.save_dir));
  if (move_user_settings) {
    settings.user_settings_path = join_path(folder, file_name(settings.user_settings_path));
  }
  return settings;
}

}  // namespace quillon
