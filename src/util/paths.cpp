#include "util/paths.hpp"

namespace quillon {

std::string join_path(std::string_view base, std::string_view p) {
  if (!p.empty() && p.front() == '/') return std::string(p);
  std::string out(base);
  if (!out.empty() && out.back() != '/') out += '/';
  out += p;
  return out;
}

std::string replace_extension(std::string_view path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t component = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  std::string out;
  if (dot != std::string_view::npos && dot > component) {
    out = path.substr(0, dot);
  } else {
    out = path;
  }
  out += '.';
  out += extension;
  return out;
}

}  // namespace quillon
