// Runs a fuzz target on files: every path on the command line (a directory means every file in
// it), or standard input when there is none, which is how the fuzzer hands over its inputs.
// Each input is handed over in a heap buffer of exactly its size, as libFuzzer does, so that a
// read one byte past its end is a fault under the sanitizers (a std::string has a terminating
// zero there that would hide it).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

int fuzz_one(std::string_view data);

namespace {

void run_exact(const std::string& data) {
  const auto exact = std::make_unique_for_overwrite<char[]>(data.size());
  std::copy(data.begin(), data.end(), exact.get());
  fuzz_one(std::string_view(exact.get(), data.size()));
}

void run_path(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") run_path(path + "/" + name);
      }
      ::closedir(dir);
    }
    return;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  run_exact(data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    const std::string data((std::istreambuf_iterator<char>(std::cin)),
                           std::istreambuf_iterator<char>());
    run_exact(data);
    return 0;
  }
  for (int i = 1; i < argc; ++i) run_path(argv[i]);
  return 0;
}
