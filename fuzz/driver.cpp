// Runs a fuzz target on files: every path on the command line (a directory means every file in
// it), or standard input when there is none, which is how the fuzzer hands over its inputs.
#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

int fuzz_one(std::string_view data);

namespace {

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
  fuzz_one(data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    const std::string data((std::istreambuf_iterator<char>(std::cin)),
                           std::istreambuf_iterator<char>());
    fuzz_one(data);
    return 0;
  }
  for (int i = 1; i < argc; ++i) run_path(argv[i]);
  return 0;
}
