// Walking a story path. Entries are visited sorted by name (list_directory sorts them), so the
// play order of a plain story and the keys a story's saves refer to are the same on every file
// system and machine.
#include <cerrno>
#include <utility>

#include "dialog/dialog_loader.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

bool has_dialog_extension(std::string_view path) {
  return split_file_name(file_name(path)).extension == "pk";
}

std::expected<void, DialogError> walk_into(const std::string& path, const DialogKey& components,
                                           SettingsRegistry& registry, Diagnostics& diagnostics,
                                           std::vector<KeyedDialog>& found,
                                           DirectoryWalkGuard& guard) {
  // A directory reached again (a link back up the tree, or a second link to it) is not read
  // again: the walk would otherwise never end, or take time exponential in the tree's depth.
  if (!guard.enter(path)) return {};
  auto listing = list_directory(path);
  if (!listing) {
    if (listing.error().kind == FileErrorKind::read) {
      // The directory opened but its entries could not be read.
      diagnostics.report("Warning: failed to read entry in {}", path);
      return {};
    }
    if (!has_dialog_extension(path)) {
      // The parent listed this entry, so it exists; a tree deeper than the system's path limit
      // would otherwise lose its dialogs without a word.
      if (listing.error().code == ENAMETOOLONG) {
        return std::unexpected(DialogError{DialogErrorKind::open_failed, path,
                                           std::move(listing.error().text), std::nullopt});
      }
      return {};
    }
    auto dialogs = TRY(load_dialog_file(path, components, registry, diagnostics));
    for (KeyedDialog& dialog : dialogs) found.push_back(std::move(dialog));
    return {};
  }
  for (const DirEntry& entry : *listing) {
    const std::string_view stem = split_file_name(entry.name).stem;
    if (stem.empty() || !is_valid_utf8(stem)) continue;
    DialogKey nested = components;
    nested.emplace_back(stem);
    TRY_VOID(walk_into(entry.path, nested, registry, diagnostics, found, guard));
  }
  return {};
}

}  // namespace

std::expected<std::vector<KeyedDialog>, DialogError> load_dialog_file(const std::string& path,
                                                                      const DialogKey& components,
                                                                      SettingsRegistry& registry,
                                                                      Diagnostics& diagnostics) {
  auto text = read_file(path);
  if (!text) {
    const auto kind = text.error().kind == FileErrorKind::open ? DialogErrorKind::open_failed
                                                               : DialogErrorKind::read_failed;
    return std::unexpected(DialogError{kind, path, std::move(text.error().text), std::nullopt});
  }
  return parse_dialog(*text, components, registry, diagnostics, path);
}

std::expected<std::vector<KeyedDialog>, DialogError> walk_dialogs(const std::string& path,
                                                                  const DialogKey& components,
                                                                  SettingsRegistry& registry,
                                                                  Diagnostics& diagnostics) {
  std::vector<KeyedDialog> found;
  DirectoryWalkGuard guard;
  TRY_VOID(walk_into(path, components, registry, diagnostics, found, guard));
  return found;
}

std::expected<std::vector<DialogScript>, DialogError> load_dialog_list(const std::string& path,
                                                                       SettingsRegistry& registry,
                                                                       Diagnostics& diagnostics) {
  auto found = TRY(walk_dialogs(path, {}, registry, diagnostics));
  std::vector<DialogScript> dialogs;
  dialogs.reserve(found.size());
  for (KeyedDialog& dialog : found) dialogs.push_back(std::move(dialog.script));
  return dialogs;
}

std::expected<DialogMap, DialogError> load_dialog_map(const std::string& path,
                                                      SettingsRegistry& registry,
                                                      Diagnostics& diagnostics) {
  auto found = TRY(walk_dialogs(path, {}, registry, diagnostics));
  DialogMap dialogs;
  for (KeyedDialog& dialog : found) {
    dialogs.insert_or_assign(std::move(dialog.key), std::move(dialog.script));
  }
  return dialogs;
}

}  // namespace quillon
