#include "story/multilinear/condition.hpp"

#include <gtest/gtest.h>

#include "render.hpp"

namespace quillon {
namespace {

using test_support::render;

struct ConditionCase {
  const char* line;
  const char* expected;  // the rendered tree, or the error text
};

class ConditionLines : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionLines, ParseToTreeOrError) {
  const ConditionCase& c = GetParam();
  AspectTable aspects;
  const auto expr = parse_condition(c.line, aspects);
  const std::string got = expr ? render(*expr, aspects) : expr.error().message();
  EXPECT_EQ(got, c.expected) << "line: " << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ConditionLines,
    ::testing::Values(
        ConditionCase{"door: closed > open", "door: closed>open"},
        ConditionCase{"light: on", "light: on"}, ConditionCase{"  light  :   on  ", "light: on"},
        ConditionCase{"mood: calm > angry; angry > calm", "(mood: calm>angry | mood: angry>calm)"},
        ConditionCase{"door: open & (light: on | torch: lit)",
                      "(door: open & (light: on | torch: lit))"},
        ConditionCase{"a: x | b: y & c: z", "(a: x | (b: y & c: z))"},
        ConditionCase{"a: x & b: y | c: z", "((a: x & b: y) | c: z)"},
        ConditionCase{"a:x&b:y&c:z", "(a: x & b: y & c: z)"}, ConditionCase{"(a: x)", "a: x"},
        ConditionCase{"((a: x))", "a: x"}, ConditionCase{"((a: x) & b: y)", "(a: x & b: y)"},
        ConditionCase{"a:", "a: "}, ConditionCase{"a: > open", "a: >open"},
        ConditionCase{"a: x >", "a: x>"}, ConditionCase{"a: x;", "(a: x | a: )"},
        ConditionCase{"a: ;x", "(a:  | a: x)"},
        ConditionCase{"Tür-1_ zu: offen ٣ Ⅻ", "Tür-1_ zu: offen ٣ Ⅻ"},
        // Lines are scanned for operators eight bytes at a time: operators at the ends of such
        // runs, after the last full one and after characters of several bytes.
        ConditionCase{"abcd: x&efgh: y|ijklmno: z", "((abcd: x & efgh: y) | ijklmno: z)"},
        ConditionCase{"abcdefg: x & (hij: y|klmnopq: zz)&r: s",
                      "(abcdefg: x & (hij: y | klmnopq: zz) & r: s)"},
        ConditionCase{"zäöü: ïx&(b: y)", "(zäöü: ïx & b: y)"}));

INSTANTIATE_TEST_SUITE_P(
    Errors, ConditionLines,
    ::testing::Values(
        ConditionCase{"a: x)", "No matching opening bracket"},
        ConditionCase{"abcdefgh: x)", "No matching opening bracket"},
        ConditionCase{"a: x | (b: y))", "No matching opening bracket"},
        ConditionCase{"(a: x", "No matching closing bracket"},
        ConditionCase{"(a: x) & (b: y", "No matching closing bracket"},
        ConditionCase{"(a: x &", "No matching closing bracket"},
        ConditionCase{"a: x & | b: y", "Multiple operators without a condition between them"},
        ConditionCase{"a: x || b: y", "Multiple operators without a condition between them"},
        ConditionCase{"()", "Empty condition"}, ConditionCase{"a: x & ()", "Empty condition"},
        ConditionCase{"", "Empty condition"},
        ConditionCase{"& a: x", "Leading operator without a preceding condition"},
        ConditionCase{"a: x & (| b: y)", "Leading operator without a preceding condition"},
        ConditionCase{"a: x &", "Trailing operator without a following condition"},
        ConditionCase{"(a: x |)", "Trailing operator without a following condition"},
        ConditionCase{"a: x (b: y)", "Condition before an opening bracket"},
        ConditionCase{"(a: x) b: y", "Condition after a closing bracket"},
        ConditionCase{"(a: x) b: y & c: z", "Condition after a closing bracket"},
        ConditionCase{"door", "Error parsing condition: Invalid condition format"},
        ConditionCase{"a: x & door", "Error parsing condition: Invalid condition format"},
        ConditionCase{"a: x > y > z",
                      "Error parsing condition: Invalid character '>' for condition names"},
        ConditionCase{"a: x b: y",
                      "Error parsing condition: Invalid character ':' for condition names"},
        ConditionCase{"a!: x",
                      "Error parsing condition: Invalid character '!' for condition names"},
        ConditionCase{"a: x\ty",
                      "Error parsing condition: Invalid character '\t' for condition names"},
        ConditionCase{"a: {x}",
                      "Error parsing condition: Invalid character '{' for condition names"},
        // Bytes one bit away from an operator are no operators.
        ConditionCase{"abcdefgh: x}y{z",
                      "Error parsing condition: Invalid character '}' for condition names"},
        ConditionCase{"abcdefgh: x'y*z",
                      "Error parsing condition: Invalid character ''' for condition names"},
        ConditionCase{"a: 5 €",
                      "Error parsing condition: Invalid character '€' for condition names"}));

TEST(Condition, AtomsCreateAspectsAndValuesOnFirstUseEvenWhenTheLineFails) {
  AspectTable aspects;
  aspects.add("mood", "calm");
  ASSERT_TRUE(parse_condition("mood: calm > angry", aspects));
  ASSERT_EQ(aspects.size(), 1u);
  EXPECT_EQ(aspects[0].values, (std::vector<std::string>{"calm", "angry"}));

  // The failure is in the last atom; everything named before it stays.
  const auto failed = parse_condition("door: closed > open & mood: sad & key!: held", aspects);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "Error parsing condition: Invalid character '!' for condition names");
  ASSERT_EQ(aspects.size(), 2u);
  EXPECT_EQ(aspects[1].name, "door");
  EXPECT_EQ(aspects[1].values, (std::vector<std::string>{"", "closed", "open"}));
  EXPECT_EQ(aspects[0].values, (std::vector<std::string>{"calm", "angry", "sad"}));

  // The start value of "from" is created before the bad "to" is seen.
  ASSERT_FALSE(parse_condition("a: x > y > z", aspects));
  ASSERT_EQ(aspects.size(), 3u);
  EXPECT_EQ(aspects[2].values, (std::vector<std::string>{"", "x"}));
}

TEST(Condition, NamesAreLookedUpExactly) {
  AspectTable aspects;
  const auto expr = parse_condition("a: x & A: x & a: X > x", aspects);
  ASSERT_TRUE(expr);
  ASSERT_EQ(aspects.size(), 2u);
  EXPECT_EQ(aspects[0].values, (std::vector<std::string>{"", "x", "X"}));
  const auto& parts = std::get<AllOf>(expr->node).parts;
  EXPECT_EQ(std::get<Change>(parts[2].node), (Change{.aspect = 0, .from = 2, .to = 1}));
}

struct ExpansionCase {
  const char* line;
  const char* groups;
};

TEST(Condition, ExpandsIntoGroupsInOrder) {
  const ExpansionCase cases[] = {
      {"door: closed > open", "[door: closed>open]"},
      {"(a: x | a: y) & b: z", "[a: x, b: z] [a: y, b: z]"},
      {"(a: x | a: y) & (b: z | b: w)", "[a: x, b: z] [a: x, b: w] [a: y, b: z] [a: y, b: w]"},
      {"mood: calm > angry; angry > calm", "[mood: calm>angry] [mood: angry>calm]"},
      {"a: x & (b: y & (c: z | d: w))", "[a: x, b: y, c: z] [a: x, b: y, d: w]"},
      {"a: x | b: y & c: z", "[a: x] [b: y, c: z]"},
  };
  for (const auto& c : cases) {
    AspectTable aspects;
    const auto expr = parse_condition(c.line, aspects);
    ASSERT_TRUE(expr) << c.line;
    EXPECT_EQ(render(expand_groups(*expr).value(), aspects), c.groups) << c.line;
    // An event of that one line gives the same groups without the tree.
    EventConditions event;
    ASSERT_TRUE(event.add_line(c.line, aspects)) << c.line;
    event.close_paragraph();
    ASSERT_FALSE(event.too_many()) << c.line;
    std::vector<ChangeGroup> groups;
    for (std::size_t g = 0; g < event.group_count(); ++g) {
      groups.emplace_back(event.group(g).begin(), event.group(g).end());
    }
    EXPECT_EQ(render(groups, aspects), c.groups) << c.line;
  }
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// Bracket nesting is bounded, so no line builds a tree too deep to walk. Each level wraps the
// line so far in an alternative and a conjunction, which no bracket collapses:
// "((a: x | b: x) & c: x | b: x) & c: x" is two levels.
TEST(Condition, DeepBracketNestingIsRefused) {
  struct Case {
    std::size_t depth;
    const char* outcome;  // "ok" or the error text
  };
  const Case cases[] = {
      {64, "ok"}, {65, "Brackets nested too deeply"}, {100000, "Brackets nested too deeply"}};
  for (const Case& c : cases) {
    std::string line(c.depth, '(');
    line += "a: x";
    for (std::size_t i = 0; i < c.depth; ++i) line += " | b: x) & c: x";
    AspectTable aspects;
    const auto expr = parse_condition(line, aspects);
    if (!expr) {
      EXPECT_EQ(expr.error().message(), c.outcome) << c.depth;
      continue;
    }
    EXPECT_STREQ("ok", c.outcome) << c.depth;
    // Every level adds one alternative.
    EXPECT_EQ(expand_groups(*expr).value().size(), c.depth + 1) << c.depth;
  }
}

TEST(Condition, ManyValuesOfOneAspectAreFoundAgain) {
  AspectTable aspects;
  for (int round = 0; round < 2; ++round) {
    for (int v = 0; v < 40; ++v) {
      const auto expr = parse_condition("count: " + std::to_string(v), aspects);
      ASSERT_TRUE(expr);
      EXPECT_EQ(std::get<Change>(expr->node).from, static_cast<AspectValue>(v + 1));
    }
  }
  EXPECT_EQ(aspects[0].values.size(), 41u);
}

// A conjunction as long as an expansion may be: one group holding every change, in line order,
// built without copying the group once per atom. Mixed with an alternative, the conjunctions
// after it extend both groups.
TEST(Condition, LongConjunctionsExpandInLineOrder) {
  constexpr std::size_t kAtoms = kMaxExpandedChanges / 2;
  std::string line = "(x: a | x: b)";
  for (std::size_t i = 0; i < kAtoms - 1; ++i) line += " & a" + std::to_string(i) + ": > on";
  AspectTable aspects;
  const auto expr = parse_condition(line, aspects);
  ASSERT_TRUE(expr);
  const auto groups = expand_groups(*expr);
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 2u);
  for (const ChangeGroup& group : *groups) {
    ASSERT_EQ(group.size(), kAtoms);
    for (std::size_t i = 0; i < kAtoms; ++i) ASSERT_EQ(group[i].aspect, i) << i;
  }
  EXPECT_EQ(render((*groups)[0][0], aspects), "x: a");
  EXPECT_EQ(render((*groups)[1][0], aspects), "x: b");
  EXPECT_EQ(render((*groups)[1][kAtoms - 1], aspects), "a" + std::to_string(kAtoms - 2) + ": >on");
  // One atom more than the limit allows is refused before anything is built.
  EXPECT_FALSE(expand_groups(*parse_condition(line + " & b: x", aspects)));
}

}  // namespace
}  // namespace quillon
