// Error propagation for std::expected: TRY(expr) yields the value of expr or returns its error
// from the enclosing function. The error converts implicitly into the function's error type.
// MUST(expr) yields the value of a call that cannot fail where it is made (an in-memory sink, a
// value checked just before); a failure there is our own bug.
#pragma once

#include <cassert>
#include <expected>
#include <utility>

#define TRY(expr)                                             \
  ({                                                          \
    auto&& try_result_ = (expr);                              \
    if (!try_result_) [[unlikely]]                            \
      return std::unexpected(std::move(try_result_).error()); \
    std::move(try_result_).value();                           \
  })

// For expected<void, E>.
#define TRY_VOID(expr)                                        \
  do {                                                        \
    auto&& try_result_ = (expr);                              \
    if (!try_result_) [[unlikely]]                            \
      return std::unexpected(std::move(try_result_).error()); \
  } while (false)

#define MUST(expr)                                     \
  ({                                                   \
    auto&& must_result_ = (expr);                      \
    assert(must_result_.has_value() && "cannot fail"); \
    std::move(must_result_).value();                   \
  })
