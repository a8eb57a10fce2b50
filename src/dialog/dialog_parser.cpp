// The dialog file parser: header lines split the file into dialogs, blank lines end blocks,
// speaker and text lines fill them, and indented "-" lines collect the scene changes that apply
// between two lines.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "config/header_line.hpp"
#include "dialog/dialog_loader.hpp"
#include "util/files.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

constexpr std::string_view kInvalidUtf8 = "the text is not valid UTF-8";

DialogError error(DialogErrorKind kind, std::string detail = {}) {
  return DialogError{kind, {}, std::move(detail), std::nullopt};
}

// The keys changed since the block's last line, in file order. A gap usually holds a few
// changes, which a scan checks fastest; from kIndexFrom keys on, an open-addressing index by
// hash keeps the duplicate check constant-time (a gap with very many changes still parses in
// linear time) in one flat array, without holding a second copy of each key.
class PendingChanges {
 public:
  bool contains(const SettingKey& key) const {
    if (slots_.empty()) return quillon::contains(keys_, key);
    for (std::size_t slot = std::hash<SettingKey>{}(key)&mask();; slot = (slot + 1) & mask()) {
      if (slots_[slot] == kEmpty) return false;
      if (keys_[slots_[slot]] == key) return true;
    }
  }
  bool empty() const { return keys_.empty(); }
  void add(SettingKey key) {
    keys_.push_back(std::move(key));
    if (keys_.size() < kIndexFrom) return;
    // At most half full, so probe runs stay short.
    if (keys_.size() * 2 > slots_.size()) {
      slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), kEmpty);
      for (std::size_t i = 0; i < keys_.size(); ++i) index(i);
    } else {
      index(keys_.size() - 1);
    }
  }
  // The keys in file order; the set is empty afterwards.
  ChangeSet take() {
    slots_.clear();
    return std::exchange(keys_, {});
  }

 private:
  static constexpr std::size_t kIndexFrom = 16;
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::size_t mask() const { return slots_.size() - 1; }
  void index(std::size_t i) {
    std::size_t slot = std::hash<SettingKey>{}(keys_[i]) & mask();
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask();
    slots_[slot] = static_cast<std::uint32_t>(i);
  }

  ChangeSet keys_;
  std::vector<std::uint32_t> slots_;  // a power of two of key indices, kEmpty where free
};

class DialogParser {
 public:
  DialogParser(const DialogKey& components, SettingsRegistry& registry, Diagnostics& diagnostics)
      : components_(components), registry_(registry), diagnostics_(diagnostics) {}

  std::expected<void, DialogError> line(std::string_view raw) {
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
        block_.name = std::string(trim(raw.substr(0, colon)));
        const std::string_view text = trim(raw.substr(colon + 1));
        if (!text.empty()) block_.lines.push_back(DialogLine{std::string(text), {}});
        return {};
      }
    }
    block_.lines.push_back(DialogLine{std::string(trimmed), pending_.take()});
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
    auto key = resolve_name(full_name, registry_);
    if (!key) {
      diagnostics_.report("Setting not available: {}", full_name);
      return {};
    }
    if (pending_.contains(*key)) {
      return std::unexpected(error(Kind::duplicate_change, std::string(full_name)));
    }
    SettingChange change = unset(*key);
    if (!reset) {
      auto parsed = parse_value(*key, value, registry_, diagnostics_);
      if (!parsed) {
        return std::unexpected(DialogError{Kind::setting_value, {}, {}, std::move(parsed).error()});
      }
      change = std::move(*parsed);
    }
    dialog_.changes[*key].push_back(std::move(change));
    pending_.add(std::move(*key));
    return {};
  }

  // A block that holds anything becomes part of the dialog; its pending changes trail it.
  void finish_block() {
    if (!block_.name.empty() || !block_.lines.empty() || !pending_.empty()) {
      block_.trailing_changes = pending_.take();
      dialog_.blocks.push_back(std::move(block_));
    }
    block_ = DialogBlock{};
  }

  // A section without a speaker or a line adds nothing, not even its changes: blocks that
  // only carry changes are kept only beside something to read.
  void finish_dialog() {
    finish_block();
    const bool readable = std::any_of(
        dialog_.blocks.begin(), dialog_.blocks.end(),
        [](const DialogBlock& block) { return !block.name.empty() || !block.lines.empty(); });
    if (readable) {
      DialogKey key = components_;
      key.insert(key.end(), headers_.begin(), headers_.end());
      dialogs_.push_back(KeyedDialog{std::move(key), std::move(dialog_)});
    }
    dialog_ = DialogScript{};
  }

  const DialogKey& components_;
  SettingsRegistry& registry_;
  Diagnostics& diagnostics_;
  HeaderStack headers_;
  // The open parameter groups, outermost first, as "a:b:" with the end of each name's ':'.
  std::string group_path_;
  std::vector<std::size_t> group_ends_;
  DialogScript dialog_;
  DialogBlock block_;
  PendingChanges pending_;
  std::vector<KeyedDialog> dialogs_;
};

}  // namespace

std::expected<std::vector<KeyedDialog>, DialogError> parse_dialog(std::string_view text,
                                                                  const DialogKey& components,
                                                                  SettingsRegistry& registry,
                                                                  Diagnostics& diagnostics,
                                                                  std::string_view path) {
  DialogParser parser(components, registry, diagnostics);
  for (std::string_view rest = text; !rest.empty();) {
    // Lines as split_lines cuts them, without holding them all at once.
    const std::size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (end != std::string_view::npos && raw.ends_with('\r')) raw.remove_suffix(1);
    // Line by line, so an error earlier in the file wins over bad text further down.
    if (!is_valid_utf8(raw)) {
      return std::unexpected(DialogError{DialogErrorKind::read_failed, std::string(path),
                                         std::string(kInvalidUtf8), std::nullopt});
    }
    TRY_VOID(parser.line(raw));
  }
  return std::move(parser).finish();
}

}  // namespace quillon
