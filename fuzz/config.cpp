// Configuration text: any bytes either parse into a map or give one of the file errors.
#include <string_view>

#include "config/config_file.hpp"

int fuzz_one(std::string_view data) {
  const auto map = quillon::parse_config(data, "fuzz.qlx");
  if (!map) (void)map.error().message();
  return 0;
}
