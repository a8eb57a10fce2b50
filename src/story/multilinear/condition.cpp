#include "story/multilinear/condition.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "story/multilinear/names.hpp"
#include "util/enum_table.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

constexpr std::array<EnumText<ConditionErrorKind>, kConditionErrorKindCount> kConditionErrorTexts{{
    {ConditionErrorKind::no_opening_bracket, "No matching opening bracket"},
    {ConditionErrorKind::no_closing_bracket, "No matching closing bracket"},
    {ConditionErrorKind::multiple_operators, "Multiple operators without a condition between them"},
    {ConditionErrorKind::empty_condition, "Empty condition"},
    {ConditionErrorKind::leading_operator, "Leading operator without a preceding condition"},
    {ConditionErrorKind::trailing_operator, "Trailing operator without a following condition"},
    {ConditionErrorKind::condition_before_bracket, "Condition before an opening bracket"},
    {ConditionErrorKind::condition_after_bracket, "Condition after a closing bracket"},
    {ConditionErrorKind::invalid_format, "Error parsing condition: Invalid condition format"},
    {ConditionErrorKind::invalid_character,
     "Error parsing condition: Invalid character '{}' for condition names"},
    {ConditionErrorKind::nested_too_deeply, "Brackets nested too deeply"},
}};
static_assert(in_enum_order(kConditionErrorTexts, &EnumText<ConditionErrorKind>::key),
              "ConditionError::message indexes the table by kind");

std::unexpected<ConditionError> fail(ConditionErrorKind kind, std::string character = {}) {
  return std::unexpected(ConditionError{kind, std::move(character)});
}

// The part of an atom on one side of ':' or '>': found by exact name, or checked and added.
std::expected<AspectValue, ConditionError> value_named(AspectTable& aspects, AspectIndex aspect,
                                                       std::string_view name) {
  if (const auto found = aspects.find_value(aspect, name)) return *found;
  if (auto bad = first_forbidden_character(name)) {
    return fail(ConditionErrorKind::invalid_character, std::move(*bad));
  }
  return aspects.add_value(aspect, std::string(name));
}

// The line parser below reports the parts of a line to a builder, which makes either a tree
// (TreeBuilder) or groups (EventConditions):
//   add_alternative  one alternative of an atom, in line order
//   end_atom         the atom's alternatives are one operand of the conjunction being built
//   end_conjunction  "|": the conjunction is one alternative of its level
//   open_level       "(" and the start of the line
//   close_level      ")" and the end of the line: the level's alternatives are one operand of
//                    the conjunction around it

// aspect ":" alternative (";" alternative)*, each alternative "from > to" or a single value.
template <typename Builder>
std::expected<void, ConditionError> parse_atom(std::string_view atom, AspectTable& aspects,
                                               Builder& builder) {
  const std::size_t colon = atom.find(':');
  if (colon == std::string_view::npos) return fail(ConditionErrorKind::invalid_format);
  const std::string_view name = trim(atom.substr(0, colon));
  AspectIndex aspect;
  if (const auto found = aspects.find(name)) {
    aspect = *found;
  } else {
    if (auto bad = first_forbidden_character(name)) {
      return fail(ConditionErrorKind::invalid_character, std::move(*bad));
    }
    aspect = aspects.add(std::string(name), "");
  }

  std::string_view rest = atom.substr(colon + 1);
  for (;;) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view piece = rest.substr(0, semicolon);
    const std::size_t arrow = piece.find('>');
    // The table numbers aspects and values in 32 bits.
    Change change{.aspect = static_cast<std::uint32_t>(aspect)};
    if (arrow == std::string_view::npos) {
      change.from = change.to =
          static_cast<std::uint32_t>(TRY(value_named(aspects, aspect, trim(piece))));
    } else {
      change.from = static_cast<std::uint32_t>(
          TRY(value_named(aspects, aspect, trim(piece.substr(0, arrow)))));
      change.to = static_cast<std::uint32_t>(
          TRY(value_named(aspects, aspect, trim(piece.substr(arrow + 1)))));
    }
    builder.add_alternative(change);
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  builder.end_atom();
  return {};
}

enum class Token { start, open, close, op };

// The position of the first operator ('&', '|', '(' or ')') at or after `from`, or npos. The
// line is read eight bytes at a time: testing every byte for four characters was the largest
// single cost of reading a description.
std::size_t find_operator(std::string_view line, std::size_t from) {
  const auto is_operator = [](char c) { return c == '&' || c == '|' || c == '(' || c == ')'; };
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    // The high bit of the first zero byte of v is the lowest bit set (higher ones may be false).
    const auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    for (; i + 8 <= line.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, line.data() + i, sizeof word);
      // '(' and ')' differ only in the lowest bit.
      const std::uint64_t found = zero_bytes(word ^ ('&' * kOnes)) |
                                  zero_bytes(word ^ ('|' * kOnes)) |
                                  zero_bytes((word | kOnes) ^ (')' * kOnes));
      if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  for (; i < line.size(); ++i) {
    if (is_operator(line[i])) return i;
  }
  return std::string_view::npos;
}

// The atom before ")" or the end of the line, where a condition must stand unless a bracket
// has just closed.
template <typename Builder>
std::expected<void, ConditionError> finish_operand(std::string_view atom, Token previous,
                                                   AspectTable& aspects, Builder& builder) {
  if (previous == Token::close) {
    if (!atom.empty()) return fail(ConditionErrorKind::condition_after_bracket);
    return {};
  }
  if (atom.empty()) {
    return fail(previous == Token::op ? ConditionErrorKind::trailing_operator
                                      : ConditionErrorKind::empty_condition);
  }
  return parse_atom(atom, aspects, builder);
}

template <typename Builder>
std::expected<void, ConditionError> parse_line(std::string_view line, AspectTable& aspects,
                                               Builder& builder) {
  builder.open_level();
  std::size_t i = find_operator(line, 0);
  // A line of one atom, the most common, needs no more than that scan.
  if (i == std::string_view::npos) {
    const std::string_view atom = trim(line);
    if (atom.empty()) return fail(ConditionErrorKind::empty_condition);
    TRY_VOID(parse_atom(atom, aspects, builder));
    builder.close_level();
    return {};
  }
  std::size_t depth = 0;  // brackets open
  Token previous = Token::start;
  std::size_t atom_start = 0;
  for (; i != std::string_view::npos; i = find_operator(line, i + 1)) {
    const char c = line[i];
    const std::string_view atom = trim(line.substr(atom_start, i - atom_start));
    atom_start = i + 1;
    switch (c) {
      case '&':
      case '|':
        if (previous == Token::close) {
          if (!atom.empty()) return fail(ConditionErrorKind::condition_after_bracket);
        } else if (atom.empty()) {
          return fail(previous == Token::op ? ConditionErrorKind::multiple_operators
                                            : ConditionErrorKind::leading_operator);
        } else {
          TRY_VOID(parse_atom(atom, aspects, builder));
        }
        if (c == '|') builder.end_conjunction();
        previous = Token::op;
        break;
      case '(':
        if (!atom.empty()) return fail(ConditionErrorKind::condition_before_bracket);
        if (depth == kMaxBracketDepth) return fail(ConditionErrorKind::nested_too_deeply);
        ++depth;
        builder.open_level();
        previous = Token::open;
        break;
      case ')':
        if (depth == 0) return fail(ConditionErrorKind::no_opening_bracket);
        TRY_VOID(finish_operand(atom, previous, aspects, builder));
        builder.close_level();
        --depth;
        previous = Token::close;
        break;
    }
  }
  if (depth != 0) return fail(ConditionErrorKind::no_closing_bracket);
  TRY_VOID(finish_operand(trim(line.substr(atom_start)), previous, aspects, builder));
  builder.close_level();
  return {};
}

// One bracket level: the alternatives closed so far and the conjunction being built.
struct Level {
  ConditionParts alternatives;
  ConditionParts conjunction;
};

class TreeBuilder {
 public:
  void add_alternative(Change change) { atom_.push(ConditionExpr{change}); }
  void end_atom() { level_.conjunction.push(atom_.take<AnyOf>()); }
  void end_conjunction() { level_.alternatives.push(level_.conjunction.take<AllOf>()); }
  void open_level() {
    open_levels_.push_back(std::move(level_));
    level_ = Level{};
  }
  void close_level() {
    end_conjunction();
    ConditionExpr inner = level_.alternatives.take<AnyOf>();
    level_ = std::move(open_levels_.back());
    open_levels_.pop_back();
    level_.conjunction.push(std::move(inner));
  }
  // The line, once its level is closed: the single operand of the outermost conjunction.
  ConditionExpr take() { return level_.conjunction.take<AllOf>(); }

 private:
  ConditionParts atom_;
  Level level_;
  std::vector<Level> open_levels_;
};

using Groups = std::vector<ChangeGroup>;

std::size_t change_count(const Groups& groups) {
  std::size_t count = 0;
  for (const ChangeGroup& group : groups) count += group.size();
  return count;
}

std::optional<Groups> expand_all(const AllOf& all);

// Appends the groups of the alternatives to `groups`. `changes` counts the changes in `groups`:
// one count for an AnyOf and the AnyOfs inside it, whose groups all end up side by side, so none
// needs a list of its own.
// A group made of one change gets room for `room` more.
bool append_any(const AnyOf& any, Groups& groups, std::size_t& changes, std::size_t room) {
  for (const ConditionExpr& part : any.parts) {
    if (const auto* change = std::get_if<Change>(&part.node)) {
      groups.emplace_back().reserve(1 + room);
      groups.back().push_back(*change);
      ++changes;
    } else if (const auto* inner = std::get_if<AnyOf>(&part.node)) {
      if (!append_any(*inner, groups, changes, room)) return false;
    } else {
      auto more = expand_all(std::get<AllOf>(part.node));
      if (!more) return false;
      changes += change_count(*more);
      if (changes <= kMaxExpandedChanges) {
        groups.insert(groups.end(), std::make_move_iterator(more->begin()),
                      std::make_move_iterator(more->end()));
      }
    }
    if (changes > kMaxExpandedChanges) return false;
  }
  return true;
}

std::optional<Groups> expand_all(const AllOf& all) {
  // Until the first part is joined, the groups are one empty group, and joining a part to it
  // gives that part's groups: they are taken over as they are, with room for the plain
  // conditions that follow, which each add one change to every group.
  Groups groups;
  bool joined = false;  // a part has been joined
  std::size_t group_count = 1;
  std::size_t changes = 0;
  std::size_t plain_after_first = 0;
  for (std::size_t i = 1; i < all.parts.size(); ++i) {
    if (std::holds_alternative<Change>(all.parts[i].node)) ++plain_after_first;
  }
  for (const ConditionExpr& part : all.parts) {
    // A plain condition is one group of one change, joined without building a list for it.
    const auto* single = std::get_if<Change>(&part.node);
    std::optional<Groups> part_groups;
    if (const auto* any = std::get_if<AnyOf>(&part.node); any != nullptr && !joined) {
      // Its groups become the groups: made with room for the plain conditions from the start.
      part_groups.emplace();
      part_groups->reserve(any->parts.size());
      std::size_t any_changes = 0;
      if (!append_any(*any, *part_groups, any_changes, plain_after_first)) return std::nullopt;
    } else if (single == nullptr) {
      part_groups = expand_groups(part);
      if (!part_groups) return std::nullopt;
    }
    const std::size_t part_size = single != nullptr ? 1 : part_groups->size();
    // Every g + h repeats each g once per h and each h once per g. Each product is checked by
    // division first, so nothing here can overflow.
    const std::size_t part_changes = single != nullptr ? 1 : change_count(*part_groups);
    const auto over = [](std::size_t count, std::size_t times) {
      return count != 0 && times > kMaxExpandedChanges / count;
    };
    if (over(changes, part_size) || over(part_changes, group_count) ||
        changes * part_size + part_changes * group_count > kMaxExpandedChanges) {
      return std::nullopt;
    }
    changes = changes * part_size + part_changes * group_count;
    group_count *= part_size;
    if (!joined) {
      joined = true;
      if (single != nullptr) {
        groups.emplace_back().reserve(1 + plain_after_first);
        groups.back().push_back(*single);
      } else {
        groups = std::move(*part_groups);
        for (ChangeGroup& g : groups) g.reserve(g.size() + plain_after_first);
      }
      continue;
    }
    if (single != nullptr) {
      for (ChangeGroup& g : groups) g.push_back(*single);
      continue;
    }
    if (part_size == 1) {
      // A conjunction of plain conditions: extending the groups in place keeps a long chain of
      // them linear, where copying every group for each part would not be.
      for (ChangeGroup& g : groups)
        g.insert(g.end(), part_groups->front().begin(), part_groups->front().end());
      continue;
    }
    Groups combined;
    combined.reserve(group_count);
    for (const ChangeGroup& g : groups) {
      for (const ChangeGroup& h : *part_groups) {
        ChangeGroup joined;
        joined.reserve(g.size() + h.size());
        joined.insert(joined.end(), g.begin(), g.end());
        joined.insert(joined.end(), h.begin(), h.end());
        combined.push_back(std::move(joined));
      }
    }
    groups = std::move(combined);
  }
  if (!joined) groups.emplace_back();  // an AllOf without parts: one empty group
  return groups;
}

}  // namespace

std::string ConditionError::message() const {
  const std::string_view text = kConditionErrorTexts[static_cast<std::size_t>(kind)].text;
  if (kind == ConditionErrorKind::invalid_character)
    return fmt::format(fmt::runtime(text), character);
  return std::string(text);
}

std::expected<ConditionExpr, ConditionError> parse_condition(std::string_view line,
                                                             AspectTable& aspects) {
  TreeBuilder builder;
  TRY_VOID(parse_line(line, aspects, builder));
  return builder.take();
}

std::optional<std::vector<ChangeGroup>> expand_groups(const ConditionExpr& expr) {
  if (const auto* change = std::get_if<Change>(&expr.node)) return Groups{ChangeGroup{*change}};
  if (const auto* any = std::get_if<AnyOf>(&expr.node)) {
    Groups groups;
    groups.reserve(any->parts.size());
    std::size_t changes = 0;
    if (!append_any(*any, groups, changes, 0)) return std::nullopt;
    return groups;
  }
  return expand_all(std::get<AllOf>(expr.node));
}

// ---------------------------------------------------------------------------------------------
// EventConditions

void EventConditions::clear() {
  changes_.clear();
  bounds_.assign(1, 0);
  parts_.clear();
  levels_.assign(1, Level{.first_group = 0, .first_part = 0});
  in_atom_ = false;
  lines_ = 0;
  too_many_ = false;
}

std::expected<void, ConditionError> EventConditions::add_line(std::string_view line,
                                                              AspectTable& aspects) {
  ++lines_;
  return parse_line(line, aspects, *this);
}

void EventConditions::close_paragraph() {
  if (too_many_ || parts_.empty()) return;
  assert(levels_.size() == 1);
  end_conjunction();
}

// Everything held is part of the event's final groups, which hold at least as many changes, so
// more than the limit here means more than the limit there.
void EventConditions::note_size() {
  if (changes_.size() > kMaxExpandedChanges) too_many_ = true;
}

void EventConditions::add_alternative(Change change) {
  if (too_many_) return;
  if (!in_atom_) {
    atom_first_ = group_count();
    in_atom_ = true;
  }
  changes_.push_back(change);
  push_group_end();
}

void EventConditions::end_atom() {
  in_atom_ = false;
  if (too_many_) return;
  parts_.push_back(Part{.first = atom_first_, .count = group_count() - atom_first_});
  note_size();
}

void EventConditions::open_level() {
  if (too_many_) return;
  levels_.push_back(Level{.first_group = group_count(), .first_part = parts_.size()});
}

void EventConditions::close_level() {
  end_conjunction();
  if (too_many_) return;
  const Level level = levels_.back();
  levels_.pop_back();
  parts_.push_back(Part{.first = level.first_group, .count = group_count() - level.first_group});
}

// The parts of the level's conjunction lie side by side after its alternatives; their
// combinations (earlier parts varying slowest) take their place, and so become the level's
// next alternatives.
void EventConditions::end_conjunction() {
  if (too_many_) return;
  const std::size_t first_part = levels_.back().first_part;
  const std::size_t part_count = parts_.size() - first_part;
  if (part_count <= 1) {
    // A single operand already lies where its groups belong.
    parts_.resize(first_part);
    return;
  }
  // Every g + h repeats each g once per h and each h once per g. Each product is checked by
  // division first, so nothing here can overflow.
  std::size_t group_total = 1;
  std::size_t change_total = 0;
  const auto over = [](std::size_t count, std::size_t times) {
    return count != 0 && times > kMaxExpandedChanges / count;
  };
  for (std::size_t p = first_part; p < parts_.size(); ++p) {
    const Part part = parts_[p];
    const std::size_t part_changes = bounds_[part.first + part.count] - bounds_[part.first];
    if (over(change_total, part.count) || over(part_changes, group_total) ||
        change_total * part.count + part_changes * group_total > kMaxExpandedChanges) {
      too_many_ = true;
      return;
    }
    change_total = change_total * part.count + part_changes * group_total;
    group_total *= part.count;
  }
  const std::size_t first_group = parts_[first_part].first;
  const std::size_t first_change = bounds_[first_group];
  const std::size_t written_group = group_count();
  const std::size_t written_change = changes_.size();
  changes_.reserve(written_change + change_total);
  bounds_.reserve(bounds_.size() + group_total);
  choice_.assign(part_count, 0);
  for (std::size_t combination = 0; combination < group_total; ++combination) {
    for (std::size_t p = 0; p < part_count; ++p) {
      const std::size_t g = parts_[first_part + p].first + choice_[p];
      for (std::size_t c = bounds_[g]; c < bounds_[g + 1]; ++c) changes_.push_back(changes_[c]);
    }
    push_group_end();
    for (std::size_t p = part_count; p-- > 0;) {
      if (++choice_[p] < parts_[first_part + p].count) break;
      choice_[p] = 0;
    }
  }
  // The combinations move down over the parts they were made of.
  std::copy(changes_.begin() + static_cast<std::ptrdiff_t>(written_change), changes_.end(),
            changes_.begin() + static_cast<std::ptrdiff_t>(first_change));
  changes_.resize(first_change + change_total);
  const std::size_t shift = written_change - first_change;
  for (std::size_t g = 1; g <= group_total; ++g) {
    bounds_[first_group + g] = bounds_[written_group + g] - shift;
  }
  bounds_.resize(first_group + group_total + 1);
  parts_.resize(first_part);
  note_size();
}

}  // namespace quillon
