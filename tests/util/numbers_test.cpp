/*
 * Checks the text-to-number parsers and the float formatter against tables of inputs and exact
 * results. The parsers return an optional, so malformed or out-of-range integer text must come
 * back as nullopt, not as a partial or wrapped value. The last test joins both directions by
 * parsing what the formatter wrote.
 */
#include "util/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillon {
namespace {

TEST(Numbers, UnsignedIntegers) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> value;
  };
  // One leading plus and leading zeros are accepted, but the whole text must be the number, so a
  // space on either side rejects it. 4294967295 is 2^32 - 1, the largest value that fits; one more
  // gives nullopt instead of wrapping to 0.
  const Case cases[] = {
      {"0", 0u},
      {"42", 42u},
      {"+7", 7u},
      {"007", 7u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
      {"1.0", std::nullopt},
      {"++1", std::nullopt},
      {"+-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_u32(c.text), c.value) << c.text;
  EXPECT_EQ(parse_u64("18446744073709551615"), 18446744073709551615ull);
  EXPECT_EQ(parse_u64("18446744073709551616"), std::nullopt);
}

TEST(Numbers, SignedIntegers) {
  // The minimum's magnitude is one above the maximum, so negating a parsed positive int32 could
  // not reach it.
  EXPECT_EQ(parse_i32("-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(parse_i32("+2147483647"), 2147483647);
  EXPECT_EQ(parse_i32("2147483648"), std::nullopt);
  EXPECT_EQ(parse_i32("-"), std::nullopt);
  EXPECT_EQ(parse_i32("+-3"), std::nullopt);
  EXPECT_EQ(parse_i64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

TEST(Numbers, FloatsAcceptedAsWritten) {
  struct Case {
    std::string_view text;
    float value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // A value too large for a float is still accepted: 1e999 becomes infinity.
  const Case cases[] = {
      {"+1.5", 1.5f},  {"-2", -2.0f},    {".5", 0.5f},        {"5.", 5.0f},      {"1e3", 1000.0f},
      {"1E-3", 1e-3f}, {"inf", inf},     {"-Infinity", -inf}, {"INF", inf},      {"+inF", inf},
      {"0", 0.0f},     {"1e+2", 100.0f}, {"1e999", inf},      {"-0.25", -0.25f}, {"0.1", 0.1f},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_f32(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.value) << c.text;
  }
  // NaN compares unequal even to itself, so these cases can't go in the table above.
  for (std::string_view nan : {"NaN", "nan", "-nan", "nAn"}) {
    const auto parsed = parse_f32(nan);
    ASSERT_TRUE(parsed.has_value()) << nan;
    EXPECT_TRUE(std::isnan(*parsed)) << nan;
  }
}

TEST(Numbers, FloatsRejected) {
  // "in" and "infinit" stop short of the accepted words "inf" and "infinity"; "1e" and "e5" each
  // lack one side of the exponent.
  for (std::string_view text : {" 1", "1 ", "0x10", "1.5f", "nan(1)", "", "+", "e5", "1e", ".", "-",
                                "1..2", "in", "infinit", "1e3.5", "--1", "+-1", "\t2"}) {
    EXPECT_EQ(parse_f32(text), std::nullopt) << text;
  }
}

TEST(Numbers, ShortestTextWithoutExponent) {
  struct Case {
    float value;
    std::string_view text;
  };
  // 1.1f is really about 1.10000002, yet "1.1" is enough to read the same float back.
  const Case cases[] = {
      {1.0f, "1"},   {0.5f, "0.5"},       {2.5f, "2.5"},
      {1.1f, "1.1"}, {0.0001f, "0.0001"}, {100000.0f, "100000"},
      {0.0f, "0"},   {-3.25f, "-3.25"},   {1e10f, "10000000000"},
      {0.3f, "0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f32(c.value), c.text) << c.text;
  // Whatever the value, the text reads back as the same float.
  float x = 0;
  // Rounding errors build up in the sum, giving values with longer decimal texts than the table
  // has.
  for (int i = 0; i < 40; ++i) {
    x += 0.1f;
    EXPECT_EQ(parse_f32(format_f32(x)), x) << format_f32(x);
  }
}

}  // namespace
}  // namespace quillon
