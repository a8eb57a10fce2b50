#include "story/multilinear/condition.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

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

// aspect ":" alternative (";" alternative)*, each alternative "from > to" or a single value.
std::expected<ConditionExpr, ConditionError> parse_atom(std::string_view atom,
                                                        AspectTable& aspects) {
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

  ConditionParts alternatives;
  std::string_view rest = atom.substr(colon + 1);
  for (;;) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view piece = rest.substr(0, semicolon);
    const std::size_t arrow = piece.find('>');
    Change change{.aspect = aspect};
    if (arrow == std::string_view::npos) {
      change.from = change.to = TRY(value_named(aspects, aspect, trim(piece)));
    } else {
      change.from = TRY(value_named(aspects, aspect, trim(piece.substr(0, arrow))));
      change.to = TRY(value_named(aspects, aspect, trim(piece.substr(arrow + 1))));
    }
    alternatives.push(ConditionExpr{change});
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return alternatives.take<AnyOf>();
}

enum class Token { start, open, close, op };

// One bracket level: the alternatives closed so far and the conjunction being built.
struct Level {
  ConditionParts alternatives;
  ConditionParts conjunction;
};

void close_conjunction(Level& level) {
  level.alternatives.push(level.conjunction.take<AllOf>());
}

ConditionExpr close_level(Level& level) {
  close_conjunction(level);
  return level.alternatives.take<AnyOf>();
}

// The atom before ")" or the end of the line, where a condition must stand unless a bracket
// has just closed.
std::expected<void, ConditionError> finish_operand(std::string_view atom, Token previous,
                                                   Level& level, AspectTable& aspects) {
  if (previous == Token::close) {
    if (!atom.empty()) return fail(ConditionErrorKind::condition_after_bracket);
    return {};
  }
  if (atom.empty()) {
    return fail(previous == Token::op ? ConditionErrorKind::trailing_operator
                                      : ConditionErrorKind::empty_condition);
  }
  level.conjunction.push(TRY(parse_atom(atom, aspects)));
  return {};
}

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
  // A line of one atom, the most common, needs no levels.
  const auto is_operator = [](char c) { return c == '&' || c == '|' || c == '(' || c == ')'; };
  if (std::ranges::none_of(line, is_operator)) {
    const std::string_view atom = trim(line);
    if (atom.empty()) return fail(ConditionErrorKind::empty_condition);
    return parse_atom(atom, aspects);
  }
  std::vector<Level> open_levels;
  Level level;
  Token previous = Token::start;
  std::size_t atom_start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!is_operator(c)) continue;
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
          level.conjunction.push(TRY(parse_atom(atom, aspects)));
        }
        if (c == '|') close_conjunction(level);
        previous = Token::op;
        break;
      case '(':
        if (!atom.empty()) return fail(ConditionErrorKind::condition_before_bracket);
        if (open_levels.size() == kMaxBracketDepth)
          return fail(ConditionErrorKind::nested_too_deeply);
        open_levels.push_back(std::move(level));
        level = Level{};
        previous = Token::open;
        break;
      case ')': {
        if (open_levels.empty()) return fail(ConditionErrorKind::no_opening_bracket);
        TRY_VOID(finish_operand(atom, previous, level, aspects));
        ConditionExpr inner = close_level(level);
        level = std::move(open_levels.back());
        open_levels.pop_back();
        level.conjunction.push(std::move(inner));
        previous = Token::close;
        break;
      }
    }
  }
  if (!open_levels.empty()) return fail(ConditionErrorKind::no_closing_bracket);
  TRY_VOID(finish_operand(trim(line.substr(atom_start)), previous, level, aspects));
  return close_level(level);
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

}  // namespace quillon
