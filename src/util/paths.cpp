/*
 * Pure text work on '/'-separated paths; replace_extension cuts off the directory part before
 * split_file_name looks for a dot, so "a.b/c" with "txt" becomes "a.b/c.txt".
 */
#include "util/paths.hpp"

namespace quillon {

std::string join_path(std::string_view base, std::string_view p) {
  if (!p.empty() && p.front() == '/') return std::string(p);
  std::string out(base);
  if (!out.empty() && out.back() != '/') out += '/';
  out += p;
  return out;
}

std::string_view file_name(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

FileNameParts split_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // ".." needs its own test: its last dot is at index 1, so it would otherwise split into "." and
  // an empty extension.
  if (dot == std::string_view::npos || dot == 0 || name == "..") return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string replace_extension(std::string_view path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  std::string out(path.substr(0, path.size() - name.size()));
  out += split_file_name(name).stem;
  out += '.';
  out += extension;
  return out;
}

}  // namespace quillon
