// Images made ready for the GPU away from the window's thread: the mipmap chain made on the
// CPU, and images decoded ahead of the frame that first draws them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/image_store.hpp"
#include "shell/mipmaps.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

// An image of one channel value per pixel, the same in all four channels.
DecodedImage grey(int width, int height, const std::vector<std::uint8_t>& values) {
  DecodedImage image{width, height, {}};
  for (std::uint8_t v : values) image.rgba.insert(image.rgba.end(), {v, v, v, v});
  return image;
}

std::vector<std::uint8_t> first_channel(const DecodedImage& image) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) out.push_back(image.rgba[i]);
  return out;
}

TEST(Mipmaps, EachLevelHalvesDownToOnePixel) {
  const struct {
    int width, height;
    std::vector<std::pair<int, int>> levels;
  } cases[] = {
      {1, 1, {}},
      {2, 1, {{1, 1}}},
      {5, 3, {{2, 1}, {1, 1}}},
      {1280,
       720,
       {{640, 360},
        {320, 180},
        {160, 90},
        {80, 45},
        {40, 22},
        {20, 11},
        {10, 5},
        {5, 2},
        {2, 1},
        {1, 1}}},
      {1, 9, {{1, 4}, {1, 2}, {1, 1}}},
  };
  for (const auto& c : cases) {
    const DecodedImage base{c.width, c.height, PixelBytes(std::size_t{4} * c.width * c.height, 7)};
    const auto levels = make_mipmaps(base);
    ASSERT_EQ(levels.size(), c.levels.size()) << c.width << "x" << c.height;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].width, c.levels[i].first);
      EXPECT_EQ(levels[i].height, c.levels[i].second);
      // A flat image stays flat at every level.
      EXPECT_EQ(levels[i].rgba, PixelBytes(levels[i].rgba.size(), 7));
    }
  }
  EXPECT_TRUE(make_mipmaps(DecodedImage{}).empty());
}

// The filter the software rasteriser's own generation uses, so that pictures look the same as
// before: bilinear at the texel centre, each of the two steps rounded to nearest.
TEST(Mipmaps, TexelsAreRoundedBilinearSamplesOfTheLevelAbove) {
  const struct {
    const char* what;
    DecodedImage base;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"even: the rows' rounded means, then their rounded mean",
       grey(4, 2, {0, 1, 10, 20, 0, 0, 30, 41}),
       {1, 26}},
      {"a falling step rounds like a rising one", grey(2, 2, {255, 0, 255, 0}), {128}},
      {"odd to one: the middle texel alone", grey(3, 1, {10, 200, 90}), {200}},
      // 5 -> 2 samples at 0.75 and 3.25: texels 0,1 weighted 192/256 and 3,4 weighted 64/256.
      {"odd to two: weighted neighbours", grey(5, 1, {0, 100, 0, 40, 200}), {75, 80}},
  };
  for (const auto& c : cases) {
    const auto levels = make_mipmaps(c.base);
    ASSERT_FALSE(levels.empty()) << c.what;
    EXPECT_EQ(first_channel(levels.front()), c.expected) << c.what;
  }
  // The four channels are filtered alike, alpha included.
  DecodedImage mixed{2, 1, {0, 10, 20, 255, 100, 30, 21, 1}};
  EXPECT_EQ(make_mipmaps(mixed).front().rgba, (PixelBytes{50, 20, 21, 128}));
}

std::string write_png(const test_support::TempDir& dir, const std::string& name, int width,
                      int height, std::uint8_t red) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, red, 0, 0, 255));
  const std::string path = dir.path() + "/" + name;
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  return path;
}

TEST(Predecoding, TheStoreTakesAnImageDecodedAheadInsteadOfTheFile) {
  test_support::TempDir dir;
  const std::vector<std::string> files = {
      write_png(dir, "a.png", 8, 4, 200), write_png(dir, "b.png", 3, 3, 90),
      dir.path() + "/missing.png", dir.write("notes.png", "just some notes\n")};
  PredecodedImages ahead = predecode_images(files, std::size_t{1} << 20);
  // Only what decoded is kept; the rest is decoded (and reported) again when it is loaded.
  ASSERT_EQ(ahead.images.size(), 2u);
  EXPECT_EQ(ahead.images.at(files[0]).mipmaps.size(), 3u);

  ImageStore store(4096);
  store.adopt(std::move(ahead));
  // The files are gone: what loads comes from the decoding ahead.
  std::filesystem::remove(files[0]);
  std::filesystem::remove(files[1]);
  const auto a = store.load(files[0]);
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->width, 8);
  EXPECT_EQ(a->height, 4);
  const auto b = store.load(files[1]);
  ASSERT_TRUE(b) << b.error();
  ASSERT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.entries().at(ImageId{0}).pending_rgba.size(), 8u * 4 * 4);
  EXPECT_EQ(store.entries().at(ImageId{0}).pending_rgba[0], 200);
  EXPECT_EQ(store.entries().at(ImageId{0}).pending_mipmaps.size(), 3u);
  EXPECT_EQ(store.entries().at(ImageId{1}).pending_rgba[0], 90);
  // Each is taken once; a second load reads the file again.
  EXPECT_FALSE(store.load(files[0]));
  for (const std::string& failing : {files[2], files[3]}) {
    const auto loaded = store.load(failing);
    ASSERT_FALSE(loaded) << failing;
    EXPECT_EQ(loaded.error(), decode_image(failing, 4096).error());
  }
}

// What the first frame did not take is let go once the renderer takes that frame's images; a
// picture asked for later is decoded from its file.
TEST(Predecoding, ImagesTheFirstFrameDidNotTakeAreLetGo) {
  test_support::TempDir dir;
  const std::vector<std::string> files = {write_png(dir, "a.png", 8, 4, 200),
                                          write_png(dir, "b.png", 16, 16, 90)};
  ImageStore store(4096);
  store.adopt(predecode_images(files, std::size_t{1} << 20));
  ASSERT_TRUE(store.load(files[0]));
  const std::size_t first = store.pixel_bytes();
  EXPECT_GE(first, image_bytes(8, 4) + image_bytes(16, 16));
  EXPECT_EQ(store.take_changes().loaded.size(), 1u);
  EXPECT_LT(store.pixel_bytes(), first);
  store.entries().at(ImageId{0}).drop_pixels();
  EXPECT_EQ(store.pixel_bytes(), 0u);
  const auto later = store.load(files[1]);
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(store.entries().at(later->id).pending_rgba[0], 90);
}

// The pictures decoded ahead are the first ones whose images the cache could hold together.
TEST(Predecoding, OnlyTheFirstImagesWithinTheBytesAreDecodedAhead) {
  test_support::TempDir dir;
  const std::vector<std::string> files = {write_png(dir, "a.png", 8, 4, 1),
                                          write_png(dir, "b.png", 3, 3, 2),
                                          write_png(dir, "c.png", 16, 16, 3)};
  const PredecodedImages ahead =
      predecode_images(files, image_bytes(8, 4) + image_bytes(3, 3) + image_bytes(16, 16) - 1);
  EXPECT_EQ(ahead.images.size(), 2u);
  EXPECT_FALSE(ahead.images.contains(files[2]));
}

TEST(Predecoding, AnImageBeyondTheTextureLimitIsStillRefused) {
  test_support::TempDir dir;
  const std::vector<std::string> files = {write_png(dir, "wide.png", 40, 2, 10)};
  ImageStore store(32);
  store.adopt(predecode_images(files, std::size_t{1} << 20));
  const auto loaded = store.load(files[0]);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "40x2 pixels exceed the GPU's largest texture (32x32)");
  EXPECT_TRUE(store.entries().empty());
}

}  // namespace
}  // namespace quillon
