// The dialog file parser: header lines split the file into dialogs, blank lines end blocks,
// speaker and text lines fill them, and indented "-" lines collect the scene changes that apply
// between two lines.
#include <algorithm>
#include <functional>
#include <unordered_map>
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

// The keys changed since the block's last line, in file order. An index by hash keeps the
// duplicate check constant-time (a gap with very many changes still parses in linear time)
// without holding a second copy of each key.
class PendingChanges {
 public:
  bool contains(const SettingKey& key) const {
    const auto [first, last] = by_hash_.equal_range(std::hash<SettingKey>{}(key));
    return std::any_of(first, last, [&](const auto& entry) { return keys_[entry.second] == key; });
  }
  bool empty() const { return keys_.empty(); }
  void add(SettingKey key) {
    by_hash_.emplace(std::hash<SettingKey>{}(key), keys_.size());
    keys_.push_back(std::move(key));
  }
  // The keys in file order; the set is empty afterwards.
  ChangeSet take() {
    by_hash_.clear();
    return std::exchange(keys_, {});
  }

 private:
  ChangeSet keys_;
  std::unordered_multimap<std::size_t, std::size_t> by_hash_;  // hash of a key -> its index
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

    groups_.clear();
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
    if (level > groups_.size()) return std::unexpected(error(Kind::invalid_indentation));
    groups_.resize(level);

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
    std::string full_name;
    for (const std::string& open : groups_) {
      full_name += open;
      full_name += ':';
    }
    full_name += name;
    if (full_name.size() > kMaxSectionPath) {
      return std::unexpected(error(Kind::parameter_too_long));
    }
    groups_.emplace_back(name);
    if (group) return {};

    if (full_name == "-") return {};
    auto key = resolve_name(full_name, registry_);
    if (!key) {
      diagnostics_.report("Setting not available: {}", full_name);
      return {};
    }
    if (pending_.contains(*key)) {
      return std::unexpected(error(Kind::duplicate_change, std::move(full_name)));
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
  std::vector<std::string> groups_;  // open parameter groups, outermost first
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
  for (const std::string_view raw : split_lines(text)) {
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
