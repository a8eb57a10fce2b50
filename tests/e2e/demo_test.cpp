// The bundled demo as a reader meets it: its pictures load (the pier behind the title menu,
// Tom when he first speaks) and nothing is reported on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/reader.hpp"
#include "e2e/window_process.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::Reader;
using test_support::Rgb;

bool near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

TEST(DemoE2e, ThePicturesShowAndNothingIsReported) {
  test_support::Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  Reader::park_pointer(xvfb);
  // A copy, so that the run's saves and settings stay out of the source tree.
  test_support::TempDir dir;
  std::filesystem::copy(std::string(QUILLON_SOURCE_DIR) + "/examples/demo", dir.path() + "/demo",
                        std::filesystem::copy_options::recursive);
  test_support::QuillonProcess quillon(
      xvfb, dir.path() + "/demo", {"demo.qlx"}, dir.path() + "/err.txt",
      {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.path() + "/audio.raw"});
  Reader reader(xvfb, quillon, 1280, 720);
  ASSERT_TRUE(reader.open()) << quillon.err();

  // The lamp of the lighthouse on the pier picture, right of the title menu.
  constexpr Rgb kLamp{0xff, 0xe9, 0x8a};
  ASSERT_TRUE(reader.wait_for([&](const Reader& r) { return near(r.at(1050, 135), kLamp); }));

  // New; the first block zooms towards the lighthouse and back; the second is Tom's, who
  // brings his own picture: his yellow coat, once the view has settled.
  reader.key("Right");
  reader.key("Right");
  reader.key("Right");
  constexpr Rgb kCoat{0xe0, 0xb2, 0x1c};
  ASSERT_TRUE(reader.wait_for([&](const Reader& r) { return near(r.at(965, 435), kCoat); }));
  EXPECT_EQ(quillon.err(), "");
}

}  // namespace
}  // namespace quillon
