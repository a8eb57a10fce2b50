// Readable forms of condition trees and change groups, so tests can state expectations as text.
#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "story/multilinear/condition.hpp"

namespace quillon::test_support {

// "aspect: from>to", or "aspect: value" for a pure condition.
inline std::string render(const Change& change, const AspectTable& aspects) {
  const Aspect& aspect = aspects[change.aspect];
  std::string text = aspect.name + ": " + aspect.values[change.from];
  if (change.to != change.from) text += ">" + aspect.values[change.to];
  return text;
}

inline std::string render(const ConditionExpr& expr, const AspectTable& aspects) {
  if (const auto* change = std::get_if<Change>(&expr.node)) return render(*change, aspects);
  const bool all = std::holds_alternative<AllOf>(expr.node);
  const auto& parts = all ? std::get<AllOf>(expr.node).parts : std::get<AnyOf>(expr.node).parts;
  std::string text = "(";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += all ? " & " : " | ";
    text += render(parts[i], aspects);
  }
  return text + ")";
}

// Groups as "[a: x, b: z] [a: y, b: z]": those of an expansion or of an event.
template <typename Groups>
std::string render_groups(const Groups& groups, const AspectTable& aspects) {
  std::string text;
  for (const std::span<const Change> group : groups) {
    if (!text.empty()) text += " ";
    text += "[";
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (i > 0) text += ", ";
      text += render(group[i], aspects);
    }
    text += "]";
  }
  return text;
}

inline std::string render(const std::vector<ChangeGroup>& groups, const AspectTable& aspects) {
  return render_groups(groups, aspects);
}

inline std::string render(const GroupList& groups, const AspectTable& aspects) {
  return render_groups(groups, aspects);
}

}  // namespace quillon::test_support
