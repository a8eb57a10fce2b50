// A ConfigMap from a configuration text written inline in a test, read by the program's own
// configuration parser, so a test states its keys the way an author writes them.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "config/config_file.hpp"

namespace quillon::test_support {

inline ConfigMap config_text(std::string_view text) {
  auto parsed = parse_config(text, "inline.qlx");
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message());
  return parsed ? std::move(*parsed) : ConfigMap{};
}

}  // namespace quillon::test_support
