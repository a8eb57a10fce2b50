/*
 * Finds the known name closest to a misspelt one, by an edit distance counted on code points.
 * nearest_name goes through the candidates once and passes its best distance so far to
 * edit_distance as the cap, so a comparison stops early once it can no longer win.
 */
#include "check/suggest.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "util/unicode.hpp"

namespace quillon::check {
namespace {

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, length] = decode_utf8(text, at);
    points.push_back(c);
    at += length;
  }
  return points;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for negative values, which a plain char
           // of a multi-byte character can be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::size_t edit_distance(std::string_view a_text, std::string_view b_text, std::size_t cap) {
  const std::vector<char32_t> a = code_points(a_text);
  const std::vector<char32_t> b = code_points(b_text);
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap >= cap) return cap;
  // Three rows of the optimal-string-alignment table.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    std::size_t best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      // Two swapped neighbours cost one edit: for "ab" and "ba" the plain steps give 2, while
      // before[0] + 1 gives 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
      best = std::min(best, row[j]);
    }
    // No later row can fall below this row's minimum. Even a swap, which reaches back two rows,
    // costs at least as much, because a cell is at most one more than the cell above it.
    if (best >= cap) return cap;
    // After both swaps, last is the row just filled, before is the one above it, and row is the
    // oldest, free to be overwritten.
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[b.size()], cap);
}

std::optional<std::string> nearest_name(std::string_view name,
                                        std::span<const std::string> candidates) {
  const std::size_t length = code_points(name).size();
  const std::size_t allowed = length <= 3 ? 1 : length <= 8 ? 2 : 3;
  std::optional<std::string> best;
  // One above the limit, so a candidate at exactly the allowed distance still passes the strict
  // comparison below.
  std::size_t best_distance = allowed + 1;
  for (const std::string& candidate : candidates) {
    if (candidate == name) return std::nullopt;  // the name is known after all
    if (equal_ignoring_case(candidate, name)) {
      if (best_distance > 0) best = candidate;
      // At 0 no later candidate can replace this one, but the loop goes on, since an exact match
      // further down must still return nullopt.
      best_distance = 0;
      continue;
    }
    const std::size_t distance = edit_distance(name, candidate, best_distance);
    if (distance < best_distance) {
      best_distance = distance;
      best = candidate;
    }
  }
  return best;
}

}  // namespace quillon::check
