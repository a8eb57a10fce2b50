// Included before every file of the web build: std::from_chars for float and double, which the
// libc++ of this LLVM release (19) does not have yet (libstdc++ does, and the desktop build uses
// it). Decimal text only, as chars_format::general reads it: no leading space or '+', no hex;
// the result is the correctly rounded value strtof/strtod give in the "C" locale, which is the
// only locale in the browser.
#pragma once

#ifdef __cplusplus
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace quillon_web {

template <class T>
std::from_chars_result from_chars_float(const char* first, const char* last, T& value,
                                        std::chars_format format) {
  // The longest prefix that is a decimal number in the chosen format.
  const char* p = first;
  const auto digits = [&] {
    const char* start = p;
    while (p != last && *p >= '0' && *p <= '9') ++p;
    return p - start;
  };
  if (p != last && *p == '-') ++p;
  std::ptrdiff_t count = digits();
  if (p != last && *p == '.') {
    ++p;
    count += digits();
  }
  if (count == 0) return {first, std::errc::invalid_argument};
  if (format != std::chars_format::fixed && p != last && (*p == 'e' || *p == 'E')) {
    const char* mark = p++;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (digits() == 0) p = mark;
  }
  const std::string text(first, p);
  errno = 0;
  char* end = nullptr;
  T parsed;
  if constexpr (sizeof(T) == sizeof(float)) {
    parsed = std::strtof(text.c_str(), &end);
  } else {
    parsed = std::strtod(text.c_str(), &end);
  }
  if (errno == ERANGE) return {p, std::errc::result_out_of_range};
  value = parsed;
  return {first + (end - text.c_str()), std::errc{}};
}

}  // namespace quillon_web

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
  return quillon_web::from_chars_float(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
  return quillon_web::from_chars_float(first, last, value, format);
}
}  // namespace std
#endif
