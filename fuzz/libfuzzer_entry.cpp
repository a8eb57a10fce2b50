// The entry libFuzzer calls for each input, in place of the file-driven main of driver.cpp.
#include <cstddef>
#include <cstdint>
#include <string_view>

int fuzz_one(std::string_view data);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_one(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
