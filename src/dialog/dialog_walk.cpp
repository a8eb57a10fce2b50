// Walking a story path. Entries are visited sorted by name (list_directory sorts them), so the
// play order of a plain story and the keys a story's saves refer to are the same on every file
// system and machine.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "dialog/dialog_loader.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

void collect(const std::string& path, const DialogKey& components, std::string_view extension,
             std::vector<WalkItem>& items, DirectoryWalkGuard& guard) {
  // A directory reached again (a link back up the tree, or a second link to it) is not read
  // again: the walk would otherwise never end, or take time exponential in the tree's depth.
  if (!guard.enter(path)) return;
  auto listing = list_directory(path);
  if (!listing) {
    if (listing.error().kind == FileErrorKind::read) {
      // The directory opened but its entries could not be read.
      items.push_back(WalkItem{
          .path = path, .components = {}, .unreadable_directory = true, .error = std::nullopt});
      return;
    }
    if (split_file_name(file_name(path)).extension == extension) {
      items.push_back(WalkItem{.path = path,
                               .components = components,
                               .unreadable_directory = false,
                               .error = std::nullopt});
    } else if (listing.error().code == ENAMETOOLONG) {
      // The parent listed this entry, so it exists; a tree deeper than the system's path limit
      // would otherwise lose its dialogs without a word.
      items.push_back(
          WalkItem{.path = path,
                   .components = {},
                   .unreadable_directory = false,
                   .error = DialogError{DialogErrorKind::open_failed, path,
                                        std::move(listing.error().text), std::nullopt}});
    }
    return;
  }
  for (const DirEntry& entry : *listing) {
    const std::string_view stem = split_file_name(entry.name).stem;
    if (stem.empty() || !is_valid_utf8(stem)) continue;
    DialogKey nested = components;
    nested.emplace_back(stem);
    collect(entry.path, nested, extension, items, guard);
  }
}

// A file parsed on its own, against a copy of the registry as it was before the walk.
struct ParsedFile {
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
  std::expected<std::vector<KeyedDialog>, DialogError> dialogs;
};

// Whether a file parsed on its own may differ from the same file parsed after the files before
// it: an image group named as an object's image is looked up, not created, so whether it
// exists depends on the earlier files. Such a file is parsed again in turn.
bool depends_on_earlier_files(const ParsedFile& file) {
  return std::any_of(file.diagnostics.lines.begin(), file.diagnostics.lines.end(),
                     [](const std::string& line) { return line.starts_with("Undefined image"); });
}

// Where the names a file created in its own registry landed in the shared one. Names the
// registry knew before the walk keep their indices.
class IndexMap {
 public:
  IndexMap(const SettingsRegistry& base, const SettingsRegistry& local, SettingsRegistry& shared) {
    for (std::size_t g = 0; g < local.group_count(); ++g) {
      const auto group = static_cast<GroupIndex>(g);
      const GroupIndex to =
          g < base.group_count() ? group : shared.add_group(local.group_name(group));
      groups_.push_back(to);
      variants_.emplace_back();
      const std::size_t known = g < base.group_count() ? base.variant_count(group) : 0;
      for (std::size_t v = 0; v < local.variant_count(group); ++v) {
        const auto variant = static_cast<VariantIndex>(v);
        variants_.back().push_back(
            v < known ? variant : shared.add_variant(to, local.variant_name(group, variant)));
        identity_ = identity_ && variants_.back().back() == variant;
      }
      identity_ = identity_ && to == group;
    }
    for (std::size_t a = 0; a < local.anchor_count(); ++a) {
      const auto anchor = static_cast<AnchorIndex>(a);
      anchors_.push_back(a < base.anchor_count() ? anchor
                                                 : shared.add_anchor(local.anchor_name(anchor)));
      identity_ = identity_ && anchors_.back() == anchor;
    }
    for (std::size_t i = base.color_parameters().size(); i < local.color_parameters().size(); ++i) {
      shared.add_color_parameter(local.color_parameters()[i]);
    }
    for (std::size_t i = base.number_parameters().size(); i < local.number_parameters().size();
         ++i) {
      shared.add_number_parameter(local.number_parameters()[i]);
    }
  }

  // Rewrites the indices in the file's dialogs; nothing to do when every name kept its index.
  // The change sets name keys by their place in the dialog, which a new index does not move.
  void apply(std::vector<KeyedDialog>& dialogs) const {
    if (identity_) return;
    // The file was just parsed: nothing else views its keys and values yet, so they are
    // rewritten in place. The dialogs of a file share its keys; each is rewritten once.
    std::unordered_set<const SettingKey*> keys;
    for (KeyedDialog& dialog : dialogs) {
      for (const KeyChanges& entry : dialog.script.changes) {
        if (keys.insert(entry.key).second) remap(const_cast<SettingKey&>(*entry.key));
        for (const StoredValue& stored : entry.values) {
          auto value = stored.value();
          if (!value || std::holds_alternative<std::string>(*value)) continue;
          remap(*value);
          const_cast<StoredValue&>(stored) = StoredValue::of(value, nullptr);
        }
      }
    }
  }

 private:
  GroupIndex group(GroupIndex g) const { return groups_.at(std::to_underlying(g)); }
  void remap(SettingKey& key) const {
    std::visit(
        [&](auto& target) {
          using K = std::decay_t<decltype(target)>;
          if constexpr (std::is_same_v<K, ImageKey>) {
            target.variant = variants_.at(std::to_underlying(target.group))
                                 .at(std::to_underlying(target.variant));
          }
          if constexpr (std::is_same_v<K, AnchorKey>) {
            target.anchor = anchors_.at(std::to_underlying(target.anchor));
          }
          if constexpr (std::is_same_v<K, ImageKey> || std::is_same_v<K, AnchorKey> ||
                        std::is_same_v<K, GroupScaleKey>) {
            target.group = group(target.group);
          }
        },
        key.target);
  }
  void remap(SettingData& data) const {
    if (auto* g = std::get_if<std::optional<GroupIndex>>(&data); g && *g) **g = group(**g);
    if (auto* a = std::get_if<std::optional<AnchorIndex>>(&data); a && *a) {
      **a = anchors_.at(std::to_underlying(**a));
    }
  }

  std::vector<GroupIndex> groups_;
  std::vector<std::vector<VariantIndex>> variants_;
  std::vector<AnchorIndex> anchors_;
  bool identity_ = true;
};

// Parses the files of the walk on several threads; null where the item is no file.
std::vector<std::unique_ptr<ParsedFile>> parse_in_parallel(const std::vector<WalkItem>& items,
                                                           const SettingsRegistry& base,
                                                           unsigned threads) {
  std::vector<std::unique_ptr<ParsedFile>> parsed(items.size());
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < items.size();) {
      if (items[i].unreadable_directory || items[i].error) continue;
      auto file = std::make_unique<ParsedFile>(ParsedFile{base, {}, {}});
      file->dialogs =
          load_dialog_file(items[i].path, items[i].components, file->registry, file->diagnostics);
      parsed[i] = std::move(file);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  return parsed;
}

// Threads for parsing `files` files: one for a single file, else as many as the machine has
// cores, up to kMaxThreads and the number of files.
unsigned parse_threads(std::size_t files) {
  constexpr unsigned kMaxThreads = 8;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>({files, cores, kMaxThreads}));
}

}  // namespace

std::expected<std::vector<KeyedDialog>, DialogError> load_dialog_file(const std::string& path,
                                                                      const DialogKey& components,
                                                                      SettingsRegistry& registry,
                                                                      Diagnostics& diagnostics) {
  const auto failed = [&](FileError error) {
    const auto kind = error.kind == FileErrorKind::open ? DialogErrorKind::open_failed
                                                        : DialogErrorKind::read_failed;
    return DialogError{kind, path, std::move(error.text), std::nullopt};
  };
  auto reader = PieceReader::open(path);
  if (!reader) return std::unexpected(failed(std::move(reader).error()));
  // Files are parsed side by side: a piece at a time keeps a story's text from being in
  // memory whole beside the dialogs made of it. The buffer stays below the size the allocator
  // maps on its own, so it comes from the thread's heap: a mapping of its own would be unmapped
  // at the end of every file, stopping each thread of the process to flush its address cache.
  constexpr std::size_t kPieceBytes = 32 * 1024;
  const ReadMore read_more = [&](std::string& buffer) -> std::expected<bool, DialogError> {
    auto got = reader->read(buffer, kPieceBytes);
    if (!got) return std::unexpected(failed(std::move(got).error()));
    return *got > 0;
  };
  auto parsed = parse_dialog_pieces(read_more, components, registry, diagnostics, path);
  if (!parsed && parsed.error().path.empty()) parsed.error().path = path;
  return parsed;
}

std::vector<WalkItem> walk_story_path(const std::string& path, const DialogKey& components,
                                      std::string_view extension) {
  std::vector<WalkItem> items;
  DirectoryWalkGuard guard;
  collect(path, components, extension, items, guard);
  return items;
}

namespace {

// The walk of walk_dialogs, handing each dialog found to `take` in order of discovery as soon
// as its file is taken, together with the number of dialogs the files parsed side by side hold
// (room a caller can make at once). A list of them all is never made: each caller keeps only
// what it needs of a dialog, so its key is gone before the next file's dialogs come.
template <typename Reserve, typename Take>
std::expected<void, DialogError> walk_each_dialog(const std::string& path,
                                                  const DialogKey& components,
                                                  SettingsRegistry& registry,
                                                  Diagnostics& diagnostics, const Reserve& reserve,
                                                  const Take& take) {
  std::vector<WalkItem> items = walk_story_path(path, components);
  const std::size_t files =
      static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [](const WalkItem& item) {
        return !item.unreadable_directory && !item.error;
      }));

  // Files are parsed side by side, then taken in walk order as if parsed one after the other:
  // their messages in that order, the first error ending the walk, and the names they create
  // given the indices that order gives them.
  const unsigned threads = parse_threads(files);
  const SettingsRegistry base = threads > 1 ? registry : SettingsRegistry{};
  std::vector<std::unique_ptr<ParsedFile>> parsed;
  if (threads > 1) parsed = parse_in_parallel(items, base, threads);

  std::size_t parsed_dialogs = 0;
  for (const auto& file : parsed) {
    if (file && file->dialogs) parsed_dialogs += file->dialogs->size();
  }
  reserve(parsed_dialogs);
  for (std::size_t i = 0; i < items.size(); ++i) {
    WalkItem& item = items[i];
    if (item.error) return std::unexpected(std::move(*item.error));
    if (item.unreadable_directory) {
      diagnostics.report_at({item.path}, "Warning: failed to read entry in {}", item.path);
      continue;
    }
    std::vector<KeyedDialog> dialogs;
    if (parsed.empty() || depends_on_earlier_files(*parsed[i])) {
      dialogs = TRY(load_dialog_file(item.path, item.components, registry, diagnostics));
    } else {
      ParsedFile& file = *parsed[i];
      for (std::size_t n = 0; n < file.diagnostics.lines.size(); ++n) {
        diagnostics.line_at(file.diagnostics.places[n], std::move(file.diagnostics.lines[n]));
      }
      dialogs = TRY(std::move(file.dialogs));
      IndexMap(base, file.registry, registry).apply(dialogs);
      parsed[i].reset();
    }
    for (KeyedDialog& dialog : dialogs) take(std::move(dialog));
  }
  return {};
}

}  // namespace

std::expected<std::vector<KeyedDialog>, DialogError> walk_dialogs(const std::string& path,
                                                                  const DialogKey& components,
                                                                  SettingsRegistry& registry,
                                                                  Diagnostics& diagnostics) {
  std::vector<KeyedDialog> found;
  TRY_VOID(walk_each_dialog(
      path, components, registry, diagnostics, [&](std::size_t count) { found.reserve(count); },
      [&](KeyedDialog&& dialog) { found.push_back(std::move(dialog)); }));
  return found;
}

std::expected<std::vector<DialogScript>, DialogError> load_dialog_list(const std::string& path,
                                                                       SettingsRegistry& registry,
                                                                       Diagnostics& diagnostics) {
  std::vector<DialogScript> dialogs;
  TRY_VOID(walk_each_dialog(
      path, {}, registry, diagnostics, [&](std::size_t count) { dialogs.reserve(count); },
      [&](KeyedDialog&& dialog) { dialogs.push_back(std::move(dialog.script)); }));
  return dialogs;
}

std::expected<DialogMap, DialogError> load_dialog_map(const std::string& path,
                                                      SettingsRegistry& registry,
                                                      Diagnostics& diagnostics) {
  DialogMap dialogs;
  TRY_VOID(walk_each_dialog(
      path, {}, registry, diagnostics, [](std::size_t) {},
      [&](KeyedDialog&& dialog) {
        dialogs.insert_or_assign(std::move(dialog.key), std::move(dialog.script));
      }));
  return dialogs;
}

}  // namespace quillon
