// Fixtures for the checker's tests: story files in a temporary directory, the checker run as a
// library over them or as the built program, and a small JSON reader for its JSON form.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check_story.hpp"
#include "check/startup_adapter.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"
#include "util/unicode.hpp"

namespace quillon::check::testing {

// A net file from its places' initial tokens and its transitions' (outputs, inputs).
inline std::string net_bytes(
    const std::vector<std::uint32_t>& initial,
    const std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>>&
        transitions) {
  std::vector<std::uint32_t> words;
  words.push_back(static_cast<std::uint32_t>(initial.size()));
  words.insert(words.end(), initial.begin(), initial.end());
  words.push_back(static_cast<std::uint32_t>(transitions.size()));
  for (const auto& [outputs, inputs] : transitions) {
    words.push_back(static_cast<std::uint32_t>(outputs.size()));
    words.insert(words.end(), outputs.begin(), outputs.end());
    words.push_back(static_cast<std::uint32_t>(inputs.size()));
    words.insert(words.end(), inputs.begin(), inputs.end());
  }
  std::string bytes;
  for (const std::uint32_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((word >> shift) & 0xff);
  }
  return bytes;
}

// The first bytes of a PNG file announcing a picture of width x height: its signature and
// image header, as much as a reader looks at before it decodes.
inline std::string png_header(std::uint32_t width, std::uint32_t height) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const std::uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes += static_cast<char>((value >> shift) & 0xff);
  }
  return bytes;
}

// The same for a JPEG file: start of image and a baseline frame header.
inline std::string jpeg_header(std::uint32_t width, std::uint32_t height) {
  std::string bytes("\xff\xd8\xff\xc0\x00\x11\x08", 7);
  for (const std::uint32_t value : {height, width}) {
    bytes += static_cast<char>((value >> 8) & 0xff);
    bytes += static_cast<char>(value & 0xff);
  }
  return bytes;
}

// Changes the working directory for as long as it lives.
}  // namespace quillon::check::testing
namespace quillon::test_support {
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};
}  // namespace quillon::test_support
namespace quillon::check::testing {

struct CheckRun {
  std::optional<Report> report;   // none: the story did not start
  std::optional<Report> failure;  // the report of a story that did not start
  std::vector<std::string> diagnostics;
};

// `cwd`, when given, is the directory the story is checked from, as a shell would be in it.
inline CheckRun check_files(const std::vector<std::string>& args, std::size_t max_states = 1000000,
                            const std::string& cwd = {}) {
  std::optional<quillon::test_support::WorkingDirectory> in_dir;
  if (!cwd.empty()) in_dir.emplace(cwd);
  CheckRun run;
  CollectedDiagnostics diag;
  auto input = launch_story(args, diag);
  if (!input) {
    run.diagnostics = diag.lines;
    run.failure = failed_report(args, {}, {}, input.error());
    return run;
  }
  const LaunchRecord launch = record_launch(*input, args);
  auto started = start_story(std::move(*input), diag);
  run.diagnostics = diag.lines;
  if (!started) {
    run.failure = failed_report(args, std::string(story_kind_name(launch.variant)),
                                load_messages(diag), started.error());
    return run;
  }
  CheckOptions options;
  options.max_states = max_states;
  run.report = check_story(launch, *started, load_messages(diag), options);
  return run;
}

inline std::vector<const Finding*> of_kind(const Report& report, FindingKind kind) {
  std::vector<const Finding*> found;
  for (const Finding& finding : report.findings) {
    if (finding.kind == kind) found.push_back(&finding);
  }
  return found;
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs quillon-check with the arguments in `cwd`; standard error goes through a file.
inline ProgramRun run_check(const std::vector<std::string>& args, const std::string& cwd) {
  using quillon::test_support::shell_quote;
  const std::string err_file = cwd + "/.stderr";
  std::string command = "cd " + shell_quote(cwd) + " && " + QUILLON_CHECK_BINARY;
  for (const auto& arg : args) command += " " + shell_quote(arg);
  command += " 2>" + shell_quote(err_file);
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* err = std::fopen(err_file.c_str(), "rb")) {
    while ((n = std::fread(buffer.data(), 1, buffer.size(), err)) > 0)
      run.err.append(buffer.data(), n);
    std::fclose(err);
    std::remove(err_file.c_str());
  }
  return run;
}

// Whether the text is well-formed XML as far as a picture needs: every element closed in order,
// attribute values quoted, comments and declarations skipped.
inline bool xml_is_well_formed(std::string_view text) {
  std::vector<std::string> open;
  std::size_t at = 0;
  bool root_seen = false;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    if (text.substr(at).starts_with("<!--")) {
      const std::size_t end = text.find("-->", at);
      if (end == std::string_view::npos) return false;
      at = end + 3;
      continue;
    }
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) return false;
    const std::string_view tag = text.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.starts_with('?') || tag.starts_with('!')) continue;
    if (tag.starts_with('/')) {
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
      continue;
    }
    if (std::count(tag.begin(), tag.end(), '"') % 2 != 0) return false;
    const std::string name(tag.substr(0, tag.find_first_of(" \n\t/")));
    if (open.empty() && root_seen) return false;  // a second root
    root_seen = true;
    if (!tag.ends_with('/')) open.push_back(name);
  }
  return root_seen && open.empty();
}

// ---------------------------------------------------------------------------------------------
// A strict reader for the JSON the checker writes (objects, arrays, strings, numbers, literals).

struct Json {
  enum class Type { null, boolean, number, string, array, object } type = Type::null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  const Json* member(std::string_view name) const {
    for (const auto& [key, value] : members) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The document, or nothing when the text is not exactly one JSON value.
  std::optional<Json> document() {
    auto value = read_value();
    skip_space();
    if (!value || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
    }
  }
  bool eat(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::optional<std::string> read_string() {
    if (!eat('"')) return std::nullopt;
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ == text_.size()) return std::nullopt;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          if (pos_ + 4 > text_.size()) return std::nullopt;
          for (int i = 0; i < 4; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(text_[pos_ + i]))) return std::nullopt;
          }
          quillon::append_utf8(out, static_cast<char32_t>(std::stoi(
                                        std::string(text_.substr(pos_, 4)), nullptr, 16)));
          pos_ += 4;
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }
  std::optional<Json> read_value() {
    skip_space();
    if (pos_ == text_.size()) return std::nullopt;
    Json value;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      value.type = Json::Type::object;
      if (eat('}')) return value;
      do {
        auto key = read_string();
        if (!key || !eat(':')) return std::nullopt;
        auto member = read_value();
        if (!member) return std::nullopt;
        value.members.emplace_back(std::move(*key), std::move(*member));
      } while (eat(','));
      if (!eat('}')) return std::nullopt;
    } else if (c == '[') {
      ++pos_;
      value.type = Json::Type::array;
      if (eat(']')) return value;
      do {
        auto item = read_value();
        if (!item) return std::nullopt;
        value.items.push_back(std::move(*item));
      } while (eat(','));
      if (!eat(']')) return std::nullopt;
    } else if (c == '"') {
      auto text = read_string();
      if (!text) return std::nullopt;
      value.type = Json::Type::string;
      value.string = std::move(*text);
    } else if (text_.substr(pos_).starts_with("true") || text_.substr(pos_).starts_with("false")) {
      value.type = Json::Type::boolean;
      value.boolean = text_[pos_] == 't';
      pos_ += value.boolean ? 4 : 5;
    } else if (text_.substr(pos_).starts_with("null")) {
      pos_ += 4;
    } else {
      const std::size_t start = pos_;
      if (text_[pos_] == '-') ++pos_;
      while (pos_ < text_.size() &&
             (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
              std::string_view(".eE+-").find(text_[pos_]) != std::string_view::npos)) {
        ++pos_;
      }
      if (pos_ == start) return std::nullopt;
      value.type = Json::Type::number;
      value.number = std::stod(std::string(text_.substr(start, pos_ - start)));
    }
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace quillon::check::testing
