// Condition expressions: one line of a multilinear description, a combination of aspect
// conditions and changes with "&", "|" and brackets, and its expansion into change groups,
// either through a tree or straight from the lines of an event.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "story/multilinear/aspect_table.hpp"
#include "story/multilinear/multilinear_model.hpp"

namespace quillon {

struct ConditionExpr;
// Two or more parts; all must hold.
struct AllOf {
  std::vector<ConditionExpr> parts;
};
// Two or more parts; one must hold.
struct AnyOf {
  std::vector<ConditionExpr> parts;
};
// A single part is never wrapped in AllOf or AnyOf: it stands for itself.
struct ConditionExpr {
  std::variant<Change, AllOf, AnyOf> node;
};

// The parts of an AllOf or AnyOf being gathered. Most lists hold a single part, which then
// stands for itself, so it is kept here and a vector is only made for a second part.
class ConditionParts {
 public:
  bool empty() const { return count_ == 0; }

  void push(ConditionExpr part) {
    if (count_ == 0) {
      single_ = std::move(part);
    } else {
      if (count_ == 1) {
        many_.reserve(4);
        many_.push_back(std::move(single_));
      }
      many_.push_back(std::move(part));
    }
    ++count_;
  }

  // The single part, or all parts wrapped in Wrap (AllOf or AnyOf); the list starts again empty.
  template <typename Wrap>
  ConditionExpr take() {
    ConditionExpr taken = count_ == 1 ? std::move(single_) : ConditionExpr{Wrap{std::move(many_)}};
    count_ = 0;
    many_ = {};
    return taken;
  }

 private:
  std::size_t count_ = 0;
  ConditionExpr single_;
  std::vector<ConditionExpr> many_;  // every part, once there are two
};

enum class ConditionErrorKind {
  no_opening_bracket,
  no_closing_bracket,
  multiple_operators,
  empty_condition,
  leading_operator,
  trailing_operator,
  condition_before_bracket,
  condition_after_bracket,
  invalid_format,
  invalid_character,
  nested_too_deeply,
};
inline constexpr std::size_t kConditionErrorKindCount = 11;

// Brackets open at once on one line. Deeper nesting is refused, so the tree of a line, and
// every walk over it, stays shallow whatever a file holds.
inline constexpr std::size_t kMaxBracketDepth = 64;
// The changes of all groups of one expansion together. A conjunction of alternatives multiplies
// their groups, so a short line could otherwise ask for more than memory holds; the limit also
// bounds the pairwise ambiguity test of the groups.
inline constexpr std::size_t kMaxExpandedChanges = std::size_t{1} << 15;

struct [[nodiscard]] ConditionError {
  ConditionErrorKind kind;
  std::string character;  // the forbidden character, for invalid_character
  std::string message() const;
};

// Parses one line. Aspects and values named by atoms are created on first use (aspects with
// the empty value as value 0); they stay created when a later part of the line fails.
[[nodiscard]] std::expected<ConditionExpr, ConditionError> parse_condition(std::string_view line,
                                                                           AspectTable& aspects);

// Disjunctive normal form: the alternatives of an AnyOf one after the other, an AllOf as every
// combination (earlier parts vary slowest). Nothing when the groups would hold more than
// kMaxExpandedChanges changes together; that is found before they are built.
std::optional<std::vector<ChangeGroup>> expand_groups(const ConditionExpr& expr);

// The change groups of one event, expanded straight from its condition lines as they are read,
// without a tree: the lines of a paragraph are joined as by "&", the paragraphs as by "|", so
// the groups come in the order expand_groups gives for that tree. Every group lives in one
// array, so once it has grown an event allocates nothing.
class EventConditions {
 public:
  EventConditions() { clear(); }

  // Parses one line into the paragraph being gathered; aspects and values as parse_condition.
  // After an error the groups mean nothing until clear().
  [[nodiscard]] std::expected<void, ConditionError> add_line(std::string_view line,
                                                             AspectTable& aspects);
  // Ends the paragraph, if a line has been added since the last one ended.
  void close_paragraph();
  // No line has been added since clear().
  bool empty() const { return lines_ == 0; }
  // The groups would hold more than kMaxExpandedChanges changes together; none are kept then.
  bool too_many() const { return too_many_; }
  // The groups, once the last paragraph is closed and unless too_many().
  std::size_t group_count() const { return bounds_.size() - 1; }
  std::span<const Change> group(std::size_t g) const {
    return std::span(changes_).subspan(bounds_[g], bounds_[g + 1] - bounds_[g]);
  }
  // Starts the next event.
  void clear();

  // What the line parser of add_line reports, in line order; no other caller needs them. A
  // part is a run of adjacent groups: an atom gives one group per alternative, a closed
  // bracket the groups of its contents.
  void add_alternative(Change change);
  void end_atom();
  void end_conjunction();
  void open_level();
  void close_level();

 private:
  // Groups [first, first + count) of changes_, one operand of a conjunction.
  struct Part {
    std::size_t first;
    std::size_t count;
  };
  // A bracket level (or a line, or the event): its alternatives start at group `first_group`,
  // and its conjunction being built is parts_[first_part, end).
  struct Level {
    std::size_t first_group;
    std::size_t first_part;
  };

  void push_group_end() { bounds_.push_back(changes_.size()); }
  void note_size();

  std::vector<Change> changes_;
  std::vector<std::size_t> bounds_;  // group g is changes_[bounds_[g], bounds_[g + 1])
  std::vector<Part> parts_;
  std::vector<Level> levels_;
  std::vector<std::size_t> choice_;  // the group of each part in the combination being written
  std::size_t atom_first_ = 0;       // the first group of the atom being read
  bool in_atom_ = false;
  std::size_t lines_ = 0;
  bool too_many_ = false;
};

}  // namespace quillon
