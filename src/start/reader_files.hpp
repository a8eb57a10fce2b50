// Where a reader's saves and settings go. By default they sit beside the story's main file
// (<main>.saves/ and <main>.usr); a story installed for all users, or one on a read-only
// medium, has no such place the reader may write, so the reader's own data directory takes them
// instead: $XDG_DATA_HOME/quillon/<main stem>-<hash>/ (by default ~/.local/share/quillon/...),
// with the same file names inside. A path the author wrote (Path:save, Path:user-settings) is
// kept as written: the author chose it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "start/launcher.hpp"
#include "start/startup_settings.hpp"

namespace quillon {

// The two environment values the data directory comes from; an unset variable is nullopt.
struct ReaderHome {
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;  // $HOME, or the home directory of the user's account
};

// The process's own values.
ReaderHome reader_home_from_environment();

// $XDG_DATA_HOME/quillon, or $HOME/.local/share/quillon when XDG_DATA_HOME is unset, empty or
// not an absolute path (such a value is ignored); nullopt without a usable home either.
std::optional<std::string> reader_data_directory(const ReaderHome& home);

// The folder of one story inside the data directory: the main file's name without its
// extension, a dash, and eight hexadecimal digits of a hash of the main file's absolute path
// (symbolic links resolved), so that two stories with the same file name keep apart. The name
// must stay the same from one version to the next, or readers would lose their saves.
std::string story_data_folder(std::string_view data_dir, std::string_view main_path);

// True when a directory at `path` exists and files can be made in it, or when it can be made
// (the nearest existing directory above it takes new entries).
bool directory_is_writable(const std::string& path);
// True when the file at `path` can be replaced as the settings file is written: a new file can
// be made beside it, and an existing one is a regular file the user may write.
bool file_is_writable(const std::string& path);

// The start-up settings of a reader's run (take_startup_settings), with a default save
// directory or settings file that cannot be written moved into the story's data folder, which
// is made (mode 0700) when needed. When the data folder cannot be made either, the default
// stays and saving reports its failure as usual.
[[nodiscard]] StartupSettings take_reader_startup_settings(LaunchInput& input,
                                                           const ReaderHome& home);

}  // namespace quillon
