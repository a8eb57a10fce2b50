// The dialog file parser: header lines split the file into dialogs, blank lines end blocks,
// speaker and text lines fill them, and indented "-" lines collect the scene changes that apply
// between two lines.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

#include "config/header_line.hpp"
#include "dialog/dialog_loader.hpp"
#include "dialog/storage_arena.hpp"
#include "util/files.hpp"
#include "util/flat_index.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

constexpr std::string_view kInvalidUtf8 = "the text is not valid UTF-8";

DialogError error(DialogErrorKind kind, std::string detail = {}) {
  return DialogError{kind, {}, std::move(detail), std::nullopt};
}

// The setting names met in a file and what each resolved to: names side by side in one text,
// found through a flat index by hash, so a lookup costs one probe and no allocation, and a file
// of many distinct names grows it in amortised constant time.
class NameTable {
 public:
  static constexpr std::uint32_t kMissing = UINT32_MAX;

  // What `name` was stored with, or kMissing.
  std::uint32_t find(std::string_view name) const {
    const std::uint32_t at = index_.find(name, name_at());
    return at == NameIndex::kMissing ? kMissing : entries_[at].value;
  }
  // `name` must not be in the table yet.
  void add(std::string_view name, std::uint32_t value) {
    entries_.push_back(Entry{static_cast<std::uint32_t>(names_.size()),
                             static_cast<std::uint32_t>(name.size()), value});
    names_ += name;
    index_.insert(name, static_cast<std::uint32_t>(entries_.size() - 1), name_at());
  }

 private:
  struct Entry {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t value;
  };
  struct NameAt {
    const NameTable& table;
    std::string_view operator()(std::uint32_t at) const {
      const Entry& entry = table.entries_[at];
      return std::string_view(table.names_).substr(entry.offset, entry.size);
    }
  };
  NameAt name_at() const { return NameAt{*this}; }

  std::string names_;
  std::vector<Entry> entries_;  // in order of addition
  NameIndex index_;
};

class DialogParser {
 public:
  // Messages carry the place of their line in `path`.
  DialogParser(const DialogKey& components, SettingsRegistry& registry, Diagnostics& diagnostics,
               std::string_view path)
      : components_(components),
        registry_(registry),
        diagnostics_(diagnostics, {std::string(path)}) {}

  std::expected<void, DialogError> line(std::string_view raw) {
    if (line_number_++ == 0) raw = without_byte_order_mark(raw);
    diagnostics_.place.line = line_number_;
    // Most lines are not headers: no header test for them.
    if (!raw.starts_with('#')) return body_line(raw);
    const HeaderTest test = test_header_line(raw, headers_.size());
    if (std::holds_alternative<HeaderTooDeep>(test)) {
      return std::unexpected(error(DialogErrorKind::subheader_without_header));
    }
    if (const auto* header = std::get_if<Header>(&test)) {
      finish_dialog();
      open_header(headers_, *header);
      // Every dialog below the header carries the path in its key.
      if (section_path_length(headers_) > kMaxSectionPath) {
        return std::unexpected(error(DialogErrorKind::section_too_long));
      }
      return {};
    }
    return body_line(raw);
  }

  std::size_t line_number() const { return line_number_; }

  std::vector<KeyedDialog> finish() && {
    finish_dialog();
    return std::move(dialogs_);
  }

 private:
  std::expected<void, DialogError> body_line(std::string_view raw) {
    const std::string_view trimmed = trim(raw);
    if (trimmed.empty()) {
      finish_block();
      return {};
    }
    std::size_t spaces = 0;
    while (spaces < raw.size() && raw[spaces] == ' ') ++spaces;
    if (raw[spaces] == '-') return parameter_line(raw.substr(spaces + 1), spaces);

    group_path_.clear();
    group_ends_.clear();
    if (spaces == 0) {
      if (const std::size_t colon = raw.find(':'); colon != std::string_view::npos) {
        finish_block();
        const std::string_view name = trim(raw.substr(0, colon));
        line_texts_ += name;  // the name comes first of the block's texts
        block_name_size_ = static_cast<std::uint32_t>(name.size());
        const std::string_view text = trim(raw.substr(colon + 1));
        if (!text.empty()) add_line(text, 0);
        return {};
      }
    }
    add_line(trimmed, take_pending());
    return {};
  }

  std::expected<void, DialogError> parameter_line(std::string_view after_dash, std::size_t spaces) {
    using Kind = DialogErrorKind;
    if (spaces % 2 != 0) return std::unexpected(error(Kind::invalid_format));
    const std::size_t level = spaces / 2;
    if (level > group_ends_.size()) return std::unexpected(error(Kind::invalid_indentation));
    group_path_.resize(level == 0 ? 0 : group_ends_[level - 1]);
    group_ends_.resize(level);

    const std::string_view content = trim(after_dash);
    const std::size_t space = content.find(' ');
    std::string_view name = trim(content.substr(0, space));
    const std::string_view value =
        space == std::string_view::npos ? std::string_view{} : trim(content.substr(space + 1));

    const bool reset = name.ends_with('!');
    if (reset) {
      if (!value.empty()) return std::unexpected(error(Kind::default_parameter_value));
      name.remove_suffix(1);
    }
    const bool group = name.ends_with(':');
    if (group) {
      if (!value.empty()) return std::unexpected(error(Kind::colon_parameter_value));
      name.remove_suffix(1);
    }

    // Every line below an open group repeats the group names in its full name; a bound on the
    // name keeps a small file from making each of its lines a huge name.
    const std::size_t full_length = group_path_.size() + name.size();
    if (full_length > kMaxSectionPath) {
      return std::unexpected(error(Kind::parameter_too_long));
    }
    group_path_ += name;
    group_path_ += ':';
    group_ends_.push_back(group_path_.size());
    const std::string_view full_name(group_path_.data(), full_length);
    if (group) return {};

    if (full_name == "-") return {};
    KnownKey* known = resolve(full_name);
    if (known == nullptr) {
      diagnostics_.report("Setting not available: {}", full_name);
      return {};
    }
    if (known->gap == gap_serial_) {
      return std::unexpected(error(Kind::duplicate_change, std::string(full_name)));
    }
    StoredValue stored;
    if (!reset) {
      auto parsed = parse_data(*known->key, value, registry_, diagnostics_);
      if (!parsed) {
        return std::unexpected(DialogError{Kind::setting_value, {}, {}, std::move(parsed).error()});
      }
      // A text waits in value_texts_ until the dialog's storage is made (store_views).
      const auto* string = std::get_if<std::string>(&*parsed);
      stored = StoredValue::of(*parsed, nullptr);
      if (string != nullptr) value_texts_ += *string;
    }
    if (known->dialog != dialog_serial_) {
      known->dialog = dialog_serial_;
      known->id = static_cast<KeyId>(changes_.size());
      changes_.push_back(KeyChanges{known->key, {}});
    }
    values_.push_back(stored);
    known->gap = gap_serial_;
    change_keys_.push_back(known->id);
    ++pending_;
    return {};
  }

  std::size_t line_number_ = 0;  // the lines handed to line() so far

  // A setting name resolves to the same key every time it is met (the registry only grows, and
  // what it looks up never changes), so each name is resolved once per file.
  struct KnownKey {
    const SettingKey* key;              // in storage_->keys
    std::uint64_t dialog = UINT64_MAX;  // the dialog whose `id` it is
    KeyId id{};
    std::uint64_t gap = UINT64_MAX;  // the last gap it was changed in
  };
  static constexpr std::uint32_t kUnknown = UINT32_MAX - 1;

  KnownKey* resolve(std::string_view full_name) {
    if (const auto parameter = custom_parameter_name(full_name)) return resolve(*parameter);
    std::uint32_t index = names_.find(full_name);
    if (index == NameTable::kMissing) {
      auto key = resolve_name(full_name, registry_);
      index = key ? known_index(std::move(*key)) : kUnknown;
      names_.add(full_name, index);
    }
    return index == kUnknown ? nullptr : &known_[index];
  }

  // The entry in known_ of a key that a name new to the file resolved to. Names written
  // differently may address one key (Character:A:Character:B:x is Character:A:x): they share
  // its entry, so the key has one value list and one change per gap whatever it is called.
  // (Custom parameters without a character have a name of one form only, and their own path.)
  std::uint32_t known_index(SettingKey key) {
    if (const auto found = known_by_key_.find(&key); found != known_by_key_.end()) {
      return found->second;
    }
    const auto index = static_cast<std::uint32_t>(known_.size());
    storage_->keys.push_back(std::move(key));
    known_.push_back(KnownKey{&storage_->keys.back()});
    known_by_key_.emplace(&storage_->keys.back(), index);
    return index;
  }

  // A custom parameter is looked up once, in the registry, which keeps every such name: the
  // position it gives leads to the key, and the name table is left to the other names.
  KnownKey* resolve(const CustomParameterName& parameter) {
    const std::size_t position = add_parameter(parameter, registry_);
    std::vector<std::uint32_t>& known =
        parameter.kind == CustomParameterName::Kind::color ? known_colors_ : known_numbers_;
    // Mostly the next position: a file adds the names the registry did not know.
    if (position == known.size()) {
      known.push_back(NameTable::kMissing);
    } else if (position > known.size()) {
      known.resize(position + 1, NameTable::kMissing);
    }
    std::uint32_t& index = known[position];
    if (index == NameTable::kMissing) {
      index = static_cast<std::uint32_t>(known_.size());
      storage_->keys.push_back(parameter.key());
      known_.push_back(KnownKey{&storage_->keys.back()});
    }
    return &known_[index];
  }

  // The line views the file's text until its dialog is stored.
  // The text is copied at once: the file's text may be read piece by piece, each piece gone
  // once its lines are parsed.
  void add_line(std::string_view text, std::uint32_t changes) {
    line_texts_ += text;
    line_sizes_.push_back(static_cast<std::uint32_t>(text.size()));
    ++block_lines_;
    gap_sizes_.push_back(changes);
  }

  // The number of changes in the gap that ends here; the next gap begins.
  std::uint32_t take_pending() {
    ++gap_serial_;
    return std::exchange(pending_, 0);
  }

  // A block that holds anything becomes part of the dialog; its pending changes trail it.
  void finish_block() {
    if (block_name_size_ != 0 || block_lines_ != 0 || pending_ != 0) {
      readable_ = readable_ || block_name_size_ != 0 || block_lines_ != 0;
      gap_sizes_.push_back(take_pending());
      block_sizes_.push_back(block_lines_);
      name_sizes_.push_back(block_name_size_);
      blocks_.push_back(DialogBlock{});
    }
    block_name_size_ = 0;
    block_lines_ = 0;
  }

  // A section without a speaker or a line adds nothing, not even its changes: blocks that
  // only carry changes are kept only beside something to read.
  void finish_dialog() {
    finish_block();
    if (readable_) {
      store_views();
      // A story keeps every dialog for the whole run: no room to grow.
      dialog_.blocks.assign(std::make_move_iterator(blocks_.begin()),
                            std::make_move_iterator(blocks_.end()));
      dialog_.changes.assign(std::make_move_iterator(changes_.begin()),
                             std::make_move_iterator(changes_.end()));
      DialogKey key;
      key.reserve(components_.size() + headers_.size());
      key.insert(key.end(), components_.begin(), components_.end());
      key.insert(key.end(), headers_.begin(), headers_.end());
      dialogs_.push_back(KeyedDialog{std::move(key), std::move(dialog_)});
    }
    dialog_ = DialogScript{};
    blocks_.clear();
    changes_.clear();
    line_texts_.clear();
    line_sizes_.clear();
    name_sizes_.clear();
    block_sizes_.clear();
    readable_ = false;
    change_keys_.clear();
    values_.clear();
    value_texts_.clear();
    gap_sizes_.clear();
    ++dialog_serial_;
  }

  // Copies the texts and change sets of the dialog into the file's storage and points the
  // lines there: each array is written once, at its final place. Gaps were counted in the order
  // lines and blocks were added, which is this walk's.
  void store_views() {
    StorageArena& arena = storage_->arena;
    const std::span<char> texts = arena.take<char>(line_texts_.size() + value_texts_.size());
    std::memcpy(texts.data(), line_texts_.data(), line_texts_.size());
    std::memcpy(texts.data() + line_texts_.size(), value_texts_.data(), value_texts_.size());
    const std::string_view all_texts(texts.data(), texts.size());
    std::size_t text_at = 0;
    std::size_t line_index = 0;
    const KeyId* keys = arena.copy(std::span<const KeyId>(change_keys_)).data();
    std::size_t gap = 0;
    const auto next_set = [&] {
      const ChangeSet set(keys, gap_sizes_[gap++]);
      keys += set.size();
      return set;
    };
    DialogLine* lines = arena.take<DialogLine>(line_sizes_.size()).data();
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      DialogBlock& block = blocks_[b];
      block.name = all_texts.substr(text_at, name_sizes_[b]);
      text_at += block.name.size();
      const std::span<DialogLine> own(lines, block_sizes_[b]);
      lines += own.size();
      block.lines = own;
      for (DialogLine& line : own) {
        const std::size_t size = line_sizes_[line_index++];
        line.text = all_texts.substr(text_at, size);
        text_at += size;
        line.changes = next_set();
      }
      block.trailing_changes = next_set();
    }
    // Each key's values side by side, in file order: a counting sort by key.
    std::vector<std::size_t>& next = key_starts_;
    next.assign(changes_.size() + 1, 0);
    for (const KeyId key : change_keys_) ++next[static_cast<std::size_t>(key) + 1];
    for (std::size_t k = 1; k < next.size(); ++k) next[k] += next[k - 1];
    StoredValue* values = arena.take<StoredValue>(values_.size()).data();
    for (std::size_t k = 0; k + 1 < next.size(); ++k) {
      changes_[k].values = {values + next[k], next[k + 1] - next[k]};
    }
    // The text values follow the line texts, in file order as they were kept.
    const char* text = texts.data() + line_texts_.size();
    const std::size_t count = values_.size();
    for (std::size_t i = 0; i < count; ++i) {
      StoredValue value = values_[i];
      if (value.holds_text()) {
        value.set_text(text);
        text += value.text_size();
      }
      values[next[static_cast<std::size_t>(change_keys_[i])]++] = value;
    }
    dialog_.storage = storage_;
  }

  const DialogKey& components_;
  SettingsRegistry& registry_;
  PlacedDiagnostics diagnostics_;
  HeaderStack headers_;
  // The open parameter groups, outermost first, as "a:b:" with the end of each name's ':'.
  std::string group_path_;
  std::vector<std::size_t> group_ends_;
  // Every setting name met in the file but custom parameters: its index in known_, or
  // kUnknown. The custom parameters met by their position in the registry's lists: the index
  // in known_, or NameTable::kMissing.
  NameTable names_;
  std::vector<std::uint32_t> known_colors_;
  std::vector<std::uint32_t> known_numbers_;
  std::vector<KnownKey> known_;
  struct KeyHash {
    std::size_t operator()(const SettingKey* key) const { return std::hash<SettingKey>{}(*key); }
  };
  struct SameKey {
    bool operator()(const SettingKey* a, const SettingKey* b) const { return *a == *b; }
  };
  // The known_ entry of every key resolve_name gave, by the key (in storage_->keys).
  std::unordered_map<const SettingKey*, std::uint32_t, KeyHash, SameKey> known_by_key_;
  // What the file's dialogs view: the keys (a deque: they never move) and the arena of their
  // texts, lines, change sets and values. Every dialog of the file shares it.
  struct FileStorage {
    std::deque<SettingKey> keys;
    StorageArena arena;
  };
  std::shared_ptr<FileStorage> storage_ = std::make_shared<FileStorage>();
  DialogScript dialog_;
  // The dialog's blocks and changed keys while it grows; where each key's values start. The
  // number of lines of each block, block_lines_ of the block still open; whether a block with a
  // speaker or a line was added.
  std::vector<DialogBlock> blocks_;
  std::vector<KeyChanges> changes_;
  std::vector<std::size_t> key_starts_;
  std::string line_texts_;                 // the lines' texts one after the other
  std::vector<std::uint32_t> line_sizes_;  // and the length of each
  std::vector<std::uint32_t> block_sizes_;
  std::uint32_t block_lines_ = 0;
  std::vector<std::uint32_t> name_sizes_;  // each block's speaker name, in line_texts_ too
  std::uint32_t block_name_size_ = 0;
  bool readable_ = false;
  // The dialog's changes in file order, and the size of each line's and block's change set in
  // the order they were added; the last pending_ changes belong to the gap still open.
  std::vector<KeyId> change_keys_;
  std::vector<StoredValue> values_;  // one per change, beside change_keys_
  std::string value_texts_;          // the texts of text values, in file order
  std::vector<std::uint32_t> gap_sizes_;
  std::uint32_t pending_ = 0;
  std::uint64_t dialog_serial_ = 0;
  std::uint64_t gap_serial_ = 0;
  std::vector<KeyedDialog> dialogs_;
};

}  // namespace

namespace {

// Parses text that ends at a line end or at the end of the file.
std::expected<void, DialogError> parse_lines(DialogParser& parser, std::string_view text,
                                             std::string_view path) {
  // Well-formed text, the common case, needs no check line by line.
  const bool checked = is_valid_utf8(text);
  for (std::string_view rest = text; !rest.empty();) {
    // Lines as split_lines cuts them, without holding them all at once.
    const std::size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (end != std::string_view::npos && raw.ends_with('\r')) raw.remove_suffix(1);
    // Line by line, so an error earlier in the file wins over bad text further down.
    if (!checked && !is_valid_utf8(raw)) {
      return std::unexpected(DialogError{DialogErrorKind::read_failed, std::string(path),
                                         std::string(kInvalidUtf8), std::nullopt,
                                         parser.line_number() + 1});
    }
    if (auto parsed = parser.line(raw); !parsed) {
      DialogError error = std::move(parsed).error();
      error.line = parser.line_number();
      return std::unexpected(std::move(error));
    }
  }
  return {};
}

}  // namespace

std::expected<std::vector<KeyedDialog>, DialogError> parse_dialog(std::string_view text,
                                                                  const DialogKey& components,
                                                                  SettingsRegistry& registry,
                                                                  Diagnostics& diagnostics,
                                                                  std::string_view path) {
  DialogParser parser(components, registry, diagnostics, path);
  TRY_VOID(parse_lines(parser, text, path));
  return std::move(parser).finish();
}

std::expected<std::vector<KeyedDialog>, DialogError> parse_dialog_pieces(
    const ReadMore& read_more, const DialogKey& components, SettingsRegistry& registry,
    Diagnostics& diagnostics, std::string_view path) {
  DialogParser parser(components, registry, diagnostics, path);
  std::string buffer;
  for (bool more = true; more;) {
    more = TRY(read_more(buffer));
    // Complete lines only: a piece may end inside a line or inside a character.
    const std::size_t cut = more ? buffer.rfind('\n') + 1 : buffer.size();
    if (cut == 0) continue;  // no line end yet (or none at all: rfind gave npos)
    TRY_VOID(parse_lines(parser, std::string_view(buffer).substr(0, cut), path));
    buffer.erase(0, cut);
  }
  return std::move(parser).finish();
}

}  // namespace quillon
