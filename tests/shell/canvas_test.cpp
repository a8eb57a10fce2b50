// The CPU side of the window's canvas and its test twin: what a frame records, how it batches,
// when two frames count as the same, text alignment, images, and the framebuffer format choice.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <utility>

#include "canvas/image_header.hpp"
#include "canvas/recording_canvas.hpp"
#include "shell/draw_list_canvas.hpp"
#include "shell/image_store.hpp"
#include "shell/surface_format.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

class DrawListCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = FontEngine::with_builtin_fonts();
    ASSERT_TRUE(created);
    fonts_.emplace(std::move(*created));
    canvas_.emplace(*fonts_, atlas_, images_);
    canvas_->begin_frame({640, 360});
  }
  DrawListCanvas& canvas() { return *canvas_; }
  const DrawList& list() { return canvas_->draw_list(); }

  // A reading screen: a background image, a dialog box with a name tag, three lines of text.
  void draw_typical_screen(ImageId background, Color text_color) {
    canvas().clear(Color::from_rgba(0, 0, 0, 255));
    canvas().fill_image_rect(background, {0, 0, 640, 360}, 1);
    canvas().fill_rounded_rect({20, 250, 600, 100}, 12, Color::from_rgba(0, 0, 0, 180));
    canvas().stroke_rounded_rect({20, 250, 600, 100}, 12, 2, Color::from_rgba(255, 255, 255, 255));
    canvas().fill_rounded_rect({32, 240, 80, 20}, 10, Color::from_rgba(40, 40, 90, 255));
    const TextStyle style{.font = FontSlot::default_regular, .size = 18, .color = text_color};
    canvas().text({40, 284}, "A line of dialog text, as long as a line gets.", style);
    canvas().text({40, 304}, "A second line, with *markup* already taken out.", style);
    canvas().line({40, 308}, {200, 308}, 1, text_color);
  }

  std::optional<FontEngine> fonts_;
  GlyphAtlas atlas_{1024, 1024};
  ImageStore images_{4096};
  std::optional<DrawListCanvas> canvas_;
};

TEST_F(DrawListCanvasTest, ATypicalScreenIsAHandfulOfDraws) {
  test_support::TempDir dir;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  IMG_SavePNG(surface, (dir.path() + "/bg.png").c_str());
  SDL_FreeSurface(surface);
  const auto image = canvas().load_image(dir.path() + "/bg.png");
  ASSERT_TRUE(image) << image.error();
  draw_typical_screen(image->id, Color::from_rgba(255, 255, 255, 255));
  // Shapes and glyphs share one shader and one atlas: the whole screen is one command.
  EXPECT_EQ(list().commands.size(), 1u);
  EXPECT_GT(list().vertices.size(), 4u * 60);
}

TEST_F(DrawListCanvasTest, ClearCoversWhatCameBefore) {
  canvas().fill_rect({0, 0, 10, 10}, Color::from_rgba(255, 0, 0, 255));
  canvas().clear(Color::from_rgba(1, 2, 3, 255));
  EXPECT_TRUE(list().vertices.empty());
  EXPECT_EQ(list().clear_color, Color::from_rgba(1, 2, 3, 255));
}

TEST_F(DrawListCanvasTest, NothingInvisibleOrDegenerateIsRecorded) {
  canvas().fill_rect({0, 0, 10, 10}, Color::from_rgba(255, 0, 0, 0));
  canvas().fill_rect({0, 0, 0, 10}, Color::from_rgba(255, 0, 0, 255));
  canvas().stroke_rounded_rect({0, 0, 10, 10}, 2, 0, Color::from_rgba(255, 0, 0, 255));
  canvas().line({5, 5}, {5, 5}, 2, Color::from_rgba(255, 0, 0, 255));
  canvas().fill_rect({0, 0, std::numeric_limits<float>::infinity(), 10},
                     Color::from_rgba(255, 0, 0, 255));
  canvas().fill_rect({0, 0, std::nanf(""), 10}, Color::from_rgba(255, 0, 0, 255));
  canvas().fill_image_rect(ImageId{7}, {0, 0, 10, 10}, 1);  // never loaded
  EXPECT_EQ(canvas().text({0, 0}, "", {}), 0);
  EXPECT_TRUE(list().vertices.empty());
}

TEST_F(DrawListCanvasTest, ShapesKeepTheirGeometryInTheVertices) {
  canvas().set_origin({100, 50});
  canvas().fill_rounded_rect({-20, -10, 40, 20}, 50, Color::from_rgba(255, 0, 0, 255));
  canvas().stroke_rounded_rect({10, 10, -20, -20}, 3, 4, Color::from_rgba(255, 0, 0, 255));
  ASSERT_EQ(list().vertices.size(), 8u);
  const Vertex& fill = list().vertices[0];
  // Centred at the origin; the radius is clamped to half the shorter side.
  EXPECT_FLOAT_EQ(fill.x - fill.u, 100);
  EXPECT_FLOAT_EQ(fill.y - fill.v, 50);
  EXPECT_FLOAT_EQ(fill.half_width, 20);
  EXPECT_FLOAT_EQ(fill.half_height, 10);
  EXPECT_FLOAT_EQ(fill.radius, 10);
  EXPECT_LT(fill.stroke, 0);
  // A negative size extends left and up; the stroke's reach covers half its width outside.
  const Vertex& stroke = list().vertices[4];
  EXPECT_FLOAT_EQ(stroke.x - stroke.u, 100);
  EXPECT_FLOAT_EQ(stroke.half_width, 10);
  EXPECT_FLOAT_EQ(stroke.stroke, 2);
  EXPECT_FLOAT_EQ(std::abs(stroke.u), 10 + 2 + 1);
}

TEST_F(DrawListCanvasTest, TextIsAlignedOnItsBaseline) {
  const TextStyle style{.font = FontSlot::default_regular, .size = 40, .color = {}};
  const float advance = canvas().measure_text(style.font, style.size, "Title");
  const FontMetrics m = canvas().font_metrics(style.font, style.size);
  const struct {
    TextAlign align;
    Point expected;
  } cases[] = {
      {{HorizontalAlign::left, VerticalAlign::baseline}, {100, 200}},
      {{HorizontalAlign::center, VerticalAlign::baseline}, {100 - advance / 2, 200}},
      {{HorizontalAlign::right, VerticalAlign::top}, {100 - advance, 200 + m.ascender}},
      {{HorizontalAlign::left, VerticalAlign::bottom}, {100, 200 + m.descender}},
      {{HorizontalAlign::center, VerticalAlign::middle},
       {100 - advance / 2, 200 + (m.ascender + m.descender) / 2}},
  };
  for (const auto& c : cases) {
    const Point at = aligned_baseline({100, 200}, c.align, advance, m);
    EXPECT_FLOAT_EQ(at.x, c.expected.x);
    EXPECT_FLOAT_EQ(at.y, c.expected.y);
  }
}

TEST_F(DrawListCanvasTest, SameFrameOnlyWhenNothingDiffers) {
  const auto record = [&](Color color, PixelSize size) {
    canvas().begin_frame(size);
    canvas().clear(Color::from_rgba(5, 5, 5, 255));
    canvas().fill_rounded_rect({10, 10, 100, 40}, 6, color);
    canvas().text({20, 40}, "Same?",
                  {.font = FontSlot::default_regular, .size = 20, .color = color});
    return list();
  };
  const DrawList first = record(Color::from_rgba(200, 0, 0, 255), {640, 360});
  EXPECT_TRUE(same_frame(first, record(Color::from_rgba(200, 0, 0, 255), {640, 360})));
  EXPECT_FALSE(same_frame(first, record(Color::from_rgba(201, 0, 0, 255), {640, 360})));
  EXPECT_FALSE(same_frame(first, record(Color::from_rgba(200, 0, 0, 255), {641, 360})));
  DrawList other_clear = first;
  other_clear.clear_color = Color::from_rgba(6, 5, 5, 255);
  EXPECT_FALSE(same_frame(first, other_clear));
}

// A screen like the reader's: a picture, a box, a line of text revealed up to `shown` letters,
// a button at the bottom; `picture` selects the image, `button` the button's colour.
struct ScreenState {
  std::size_t shown = 10;
  std::uint32_t picture = 0;
  Color button = Color::from_rgba(90, 90, 90, 255);
  float box_left = 20;
};

TEST_F(DrawListCanvasTest, DamageIsWhatDiffersBetweenTwoFrames) {
  const std::string line = "The lantern swung in the wind.";
  const auto record = [&](const ScreenState& state, PixelSize size = {640, 360}) {
    canvas().begin_frame(size);
    canvas().clear(Color::from_rgba(5, 5, 5, 255));
    canvas().fill_image_rect(static_cast<ImageId>(state.picture), {0, 0, 640, 360}, 1);
    canvas().fill_rounded_rect({state.box_left, 250, 600, 80}, 12, Color::from_rgba(0, 0, 0, 180));
    canvas().text({40, 290}, std::string_view(line).substr(0, state.shown),
                  {.size = 20, .color = Color::from_rgba(255, 255, 255, 255)});
    canvas().fill_rect({600, 340, 30, 16}, state.button);
    return list();
  };
  const auto inside = [](const std::vector<PixelRect>& rects, PixelRect outer) {
    return std::all_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
      return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
             r.y + r.height <= outer.y + outer.height;
    });
  };
  test_support::TempDir dir;
  for (const char* name : {"a.png", "b.png"}) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(surface, (dir.path() + "/" + name).c_str());
    SDL_FreeSurface(surface);
    ASSERT_TRUE(canvas().load_image(dir.path() + "/" + name));
  }
  const PixelRect whole{0, 0, 640, 360};
  const DrawList base = record({});

  EXPECT_TRUE(damage(base, record({})).empty());

  // One more letter: only around that letter, inside the text's line.
  const auto letter = damage(base, record({.shown = 11}));
  ASSERT_EQ(letter.size(), 1u);
  EXPECT_TRUE(inside(letter, {30, 260, 300, 40})) << letter[0].x << "," << letter[0].width;
  EXPECT_LT(letter[0].width, 30);

  // A letter and the button far from it: two rectangles, neither the whole screen.
  const auto two = damage(base, record({.shown = 11, .button = Color::from_rgba(1, 2, 3, 255)}));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(inside({two[1]}, {598, 338, 34, 20}) || inside({two[0]}, {598, 338, 34, 20}));

  // The same quad with another picture, a moved box, size, clear colour.
  EXPECT_EQ(damage(base, record({.picture = 1})), std::vector<PixelRect>{whole});
  const auto moved = damage(base, record({.box_left = 24}));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_TRUE(inside(moved, {18, 248, 608, 84}));
  EXPECT_EQ(damage(base, record({}, {641, 360})),
            std::vector<PixelRect>{(PixelRect{0, 0, 641, 360})});
  DrawList other_clear = base;
  other_clear.clear_color = Color::from_rgba(6, 5, 5, 255);
  EXPECT_EQ(damage(base, other_clear), std::vector<PixelRect>{whole});
  DrawList other_atlas = base;
  ++other_atlas.atlas_generation;
  EXPECT_EQ(damage(base, other_atlas), std::vector<PixelRect>{whole});
}

TEST_F(DrawListCanvasTest, ScatteredDamageIsMergedIntoAFewRectangles) {
  const auto record = [&](int changed) {
    canvas().begin_frame({640, 360});
    for (int i = 0; i < 12; ++i) {
      const auto shade = static_cast<std::uint8_t>(i == changed || changed < 0 ? 200 : 100);
      canvas().fill_rect({static_cast<float>(i * 50), static_cast<float>(i * 25), 10, 10},
                         Color::from_rgba(shade, 0, 0, 255));
    }
    return list();
  };
  const DrawList before = record(99);           // no square changed
  const auto all = damage(before, record(-1));  // every square, spread over the whole surface
  EXPECT_LE(all.size(), kMaxDamageRects);
  // Each changed square lies inside some rectangle, and no two rectangles overlap.
  for (int i = 0; i < 12; ++i) {
    const bool covered = std::any_of(all.begin(), all.end(), [&](const PixelRect& r) {
      return r.x <= i * 50 && r.y <= i * 25 && r.x + r.width >= i * 50 + 10 &&
             r.y + r.height >= i * 25 + 10;
    });
    EXPECT_TRUE(covered) << "square " << i;
  }
  for (std::size_t a = 0; a < all.size(); ++a) {
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      const bool apart =
          all[a].x + all[a].width <= all[b].x || all[b].x + all[b].width <= all[a].x ||
          all[a].y + all[a].height <= all[b].y || all[b].y + all[b].height <= all[a].y;
      EXPECT_TRUE(apart) << a << " and " << b;
    }
  }
  // One square: its quad (a pixel of edge shading on every side), and a pixel more.
  const auto single = damage(before, record(5));
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0], (PixelRect{248, 123, 14, 14}));
}

TEST_F(DrawListCanvasTest, AGlyphTooLargeForTheAtlasLeavesAStillScreenStill) {
  // An atlas too small for a 100-pixel W: that glyph is left out, the small ones are drawn.
  GlyphAtlas small_atlas(48, 48);
  DrawListCanvas small(*fonts_, small_atlas, images_);
  const auto record = [&] {
    small.begin_frame({640, 360});
    small.text({0, 200}, "W", {.size = 100, .color = Color::from_rgba(0, 0, 0, 255)});
    small.text({0, 300}, "ok", {.size = 12, .color = Color::from_rgba(0, 0, 0, 255)});
    return small.draw_list();
  };
  const DrawList first = record();
  EXPECT_EQ(first.vertices.size(), 2u * 4);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(same_frame(first, record())) << "frame " << frame;
  }
}

TEST_F(DrawListCanvasTest, HugeTextIsDrawnFromAScaledGlyph) {
  const float advance = canvas().text(
      {0, 900}, "W",
      {.font = FontSlot::default_regular, .size = 1000, .color = Color::from_rgba(0, 0, 0, 255)});
  ASSERT_EQ(list().vertices.size(), 4u);
  const Vertex& top_left = list().vertices[0];
  const Vertex& bottom_right = list().vertices[2];
  // The glyph covers nearly its whole advance, though the atlas holds it at a quarter size.
  EXPECT_GT(bottom_right.x - top_left.x, advance * 0.9f);
  EXPECT_LT(bottom_right.u - top_left.u, 300);
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::string big_endian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string png_chunk(std::string_view type, std::string_view data) {
  const std::string typed = std::string(type) + std::string(data);
  return big_endian(static_cast<std::uint32_t>(data.size())) + typed + big_endian(crc32(typed));
}

// A small file whose header announces an RGBA image of `width` x `height` pixels.
std::string png_announcing(std::uint32_t width, std::uint32_t height) {
  const std::string header =
      big_endian(width) + big_endian(height) + std::string("\x08\x06\0\0\0", 5);
  const std::string some_rows("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
         png_chunk("IDAT", some_rows) + png_chunk("IEND", "");
}

// A real JPEG of 8 x 8 pixels whose frame header is changed to announce `width` x `height`,
// with `stray` bytes before that header (which decoders pass over).
std::string jpeg_announcing(const test_support::TempDir& dir, std::uint16_t width,
                            std::uint16_t height, std::string_view stray = "") {
  const std::string path = dir.path() + "/small.jpg";
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  IMG_SaveJPG(surface, path.c_str(), 90);
  SDL_FreeSurface(surface);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t frame = bytes.find("\xFF\xC0");
  if (frame == std::string::npos) frame = bytes.find("\xFF\xC2");
  if (frame == std::string::npos || frame + 9 > bytes.size()) return {};
  bytes.replace(frame + 5, 4, big_endian(static_cast<std::uint32_t>(height) << 16 | width));
  bytes.insert(frame, stray);
  return bytes;
}

// A title of hundreds of kilobytes: only the glyphs that can show become quads, and only a
// start of the text that fills the surface is laid out, centred as a whole would be.
TEST_F(DrawListCanvasTest, ALineFarWiderThanTheSurfaceDrawsOnlyWhatShows) {
  std::string title;
  while (title.size() < 600'000) title += "Title ";
  const TextStyle style{.font = FontSlot::default_regular,
                        .size = 20,
                        .color = Color::from_rgba(255, 255, 255, 255),
                        .align = {HorizontalAlign::center, VerticalAlign::middle}};
  const float advance = canvas().text({320, 180}, title, style);
  EXPECT_GT(advance, 640);
  EXPECT_LT(advance, 640 + 4 * style.size);
  const std::size_t quads = list().vertices.size() / 4;
  EXPECT_GT(quads, 30u);
  EXPECT_LT(quads, 200u);
  for (const Vertex& v : list().vertices) {
    EXPECT_GT(v.x, -2 * style.size);
    EXPECT_LT(v.x, 640 + 2 * style.size);
  }
  // The laid-out start begins at the left edge, as the text's own start.
  const float leftmost =
      std::min_element(list().vertices.begin(), list().vertices.end(),
                       [](const Vertex& a, const Vertex& b) { return a.x < b.x; })
          ->x;
  EXPECT_LT(leftmost, style.size);

  // Text wholly off the surface adds nothing; a short text is drawn whole as before.
  const std::size_t before = list().vertices.size();
  const TextStyle left{.font = FontSlot::default_regular, .size = 20, .color = style.color};
  canvas().text({-5000, 100}, "Far to the left", left);
  canvas().text({100, 5000}, "Far below", left);
  canvas().text({100, -5000}, "Far above", left);
  EXPECT_EQ(list().vertices.size(), before);
  const float short_advance = canvas().text({100, 100}, "Shown", left);
  EXPECT_EQ(list().vertices.size(), before + 5 * 4);
  EXPECT_FLOAT_EQ(short_advance, canvas().measure_text(FontSlot::default_regular, 20, "Shown"));
}

TEST_F(DrawListCanvasTest, ImagesBeyondTheTextureLimitAreRefusedBeforeDecoding) {
  test_support::TempDir dir;
  const std::string vast_jpeg = jpeg_announcing(dir, 65000, 60000);
  ASSERT_FALSE(vast_jpeg.empty());
  const struct {
    std::string file;
    std::string error;
  } cases[] = {
      // Decoding these would take 40 GB and 4 GB; the canvas's limit here is 4096.
      {dir.write("vast.png", png_announcing(100000, 100000)),
       "100000x100000 pixels exceed the GPU's largest texture (4096x4096)"},
      {dir.write("wide.png", png_announcing(40000, 30000)),
       "40000x30000 pixels exceed the GPU's largest texture (4096x4096)"},
      {dir.write("vast.jpg", vast_jpeg),
       "65000x60000 pixels exceed the GPU's largest texture (4096x4096)"},
      {dir.write("tall.jpg", jpeg_announcing(dir, 8, 5000)),
       "8x5000 pixels exceed the GPU's largest texture (4096x4096)"},
      {dir.write("stray.jpg", jpeg_announcing(dir, 8, 5000, std::string("\0\x12", 2))),
       "8x5000 pixels exceed the GPU's largest texture (4096x4096)"},
  };
  for (const auto& c : cases) {
    const auto loaded = canvas().load_image(c.file);
    ASSERT_FALSE(loaded) << c.file;
    EXPECT_EQ(loaded.error(), c.error);
  }
  EXPECT_TRUE(images_.entries().empty());
}

// Asked sizes are recorded; a refusal is the load's error.
struct RecordingRoom final : ImageRoom {
  std::optional<std::string> refusal;
  std::vector<std::pair<int, int>> asked;
  std::optional<std::string> make_room(int width, int height) override {
    asked.emplace_back(width, height);
    return refusal;
  }
};

// An image is decoded only once the room has agreed to its announced size; a released one
// frees its pixels, is not drawn, tells the renderer, and its id is not given out again.
TEST_F(DrawListCanvasTest, ImagesAreDecodedWithinTheirRoomAndReleased) {
  test_support::TempDir dir;
  RecordingRoom full;
  full.refusal = "no room here";
  // 4000x4000 decoded would take 64 MB: the header alone answers.
  const auto refused =
      canvas().load_image(dir.write("vast.jpg", jpeg_announcing(dir, 4000, 4000)), full);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no room here");
  EXPECT_EQ(full.asked, (std::vector<std::pair<int, int>>{{4000, 4000}}));
  EXPECT_TRUE(images_.entries().empty());

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 6, 3, 32, SDL_PIXELFORMAT_RGBA32);
  IMG_SavePNG(surface, (dir.path() + "/small.png").c_str());
  SDL_FreeSurface(surface);
  RecordingRoom room;
  const auto first = canvas().load_image(dir.path() + "/small.png", room);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(room.asked, (std::vector<std::pair<int, int>>{{6, 3}}));
  ASSERT_EQ(images_.entries().size(), 1u);
  canvas().release_image(first->id);
  EXPECT_TRUE(images_.entries().empty());
  canvas().fill_image_rect(first->id, {0, 0, 64, 64}, 1);
  EXPECT_TRUE(list().vertices.empty());
  const ImageStore::Changes changes = images_.take_changes();
  EXPECT_EQ(changes.loaded, std::vector<ImageId>{first->id});
  EXPECT_EQ(changes.released, std::vector<ImageId>{first->id});

  const auto again = canvas().load_image(dir.path() + "/small.png", room);
  ASSERT_TRUE(again) << again.error();
  EXPECT_NE(again->id, first->id);
  canvas().fill_image_rect(again->id, {0, 0, 64, 64}, 1);
  EXPECT_EQ(list().vertices.size(), 4u);
}

// Under a limit on the process's memory a picture whose pixels cannot be had fails to load
// ("Out of memory") and the program goes on; without the limit it loads. In a child process,
// with the program's own handler, which ends it when any other allocation fails.
TEST(ImageDecoding, APictureBeyondTheMemoryLeftFailsWithoutEndingTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
  test_support::TempDir dir;
  // 8000x8000 RGBA is 256 MB, more than the limit below leaves.
  const std::string file = dir.write("vast.png", png_announcing(8000, 8000));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::set_new_handler([] { ::_exit(3); });
    std::ifstream status("/proc/self/statm");
    long pages = 0;
    status >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (64 << 20);
    const rlimit bound{limit, limit};
    if (::setrlimit(RLIMIT_AS, &bound) != 0) ::_exit(4);
    const auto decoded = decode_texture_image(file, 16384);
    ::_exit(!decoded && decoded.error() == kOutOfMemoryText ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: ended by the handler, 5: loaded or another error";
#endif
}

// Within a GPU's texture limit a few hundred bytes can still announce gigabytes of pixels
// (16000x16000 is 1 GB as RGBA, and more while decoding): past the pixel budget an image is
// refused from its header, whatever the texture limit.
TEST(ImageDecoding, ImagesBeyondThePixelBudgetAreRefusedBeforeDecoding) {
  test_support::TempDir dir;
  const std::string vast_jpeg = jpeg_announcing(dir, 16000, 16000);
  ASSERT_FALSE(vast_jpeg.empty());
  const struct {
    std::string file;
    std::string error;
  } cases[] = {
      {dir.write("vast.png", png_announcing(16384, 16384)),
       "16384x16384 pixels exceed the largest image that is decoded (67108864 pixels)"},
      {dir.write("edge.png", png_announcing(8193, 8192)),
       "8193x8192 pixels exceed the largest image that is decoded (67108864 pixels)"},
      {dir.write("vast.jpg", vast_jpeg),
       "16000x16000 pixels exceed the largest image that is decoded (67108864 pixels)"},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_image(c.file, 16384);
    ASSERT_FALSE(decoded) << c.file;
    EXPECT_EQ(decoded.error(), c.error);
    const auto announced = read_image_size(c.file, 16384);
    ASSERT_FALSE(announced) << c.file;
    EXPECT_EQ(announced.error(), c.error);
  }
  // A small image is decoded as before.
  const auto small = decode_image(dir.write("small.jpg", jpeg_announcing(dir, 8, 8)), 16384);
  ASSERT_TRUE(small) << small.error();
  EXPECT_EQ(small->width, 8);
}

TEST(RecordingCanvasTest, LoadsImagesAsTheWindowWould) {
  test_support::TempDir dir;
  auto canvas = RecordingCanvas::create({1280, 720});
  ASSERT_TRUE(canvas);
  canvas->add_image("bg.png", 1920, 1080);
  const auto preset = canvas->load_image("bg.png");
  ASSERT_TRUE(preset);
  EXPECT_EQ(preset->width, 1920);
  EXPECT_EQ(preset->height, 1080);

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
  IMG_SaveJPG(surface, (dir.path() + "/photo.jpg").c_str(), 90);
  SDL_FreeSurface(surface);
  const auto jpeg = canvas->load_image(dir.path() + "/photo.jpg");
  ASSERT_TRUE(jpeg) << jpeg.error();
  EXPECT_EQ(jpeg->width, 3);
  EXPECT_NE(jpeg->id, preset->id);

  // Missing, neither PNG nor JPEG, and a broken PNG: the system's or the decoder's text.
  const auto missing = canvas->load_image(dir.path() + "/missing.png");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
  const auto text = canvas->load_image(dir.write("notes.png", "just some notes\n"));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "Unsupported image format");
  const auto broken =
      canvas->load_image(dir.write("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage"));
  ASSERT_FALSE(broken);
  EXPECT_FALSE(broken.error().empty());
  // Refused from its header alone, as the window's canvas would.
  const auto vast = canvas->load_image(dir.write("vast.png", png_announcing(100000, 100000)));
  ASSERT_FALSE(vast);
  EXPECT_EQ(vast.error().rfind("100000x100000 pixels exceed", 0), 0u) << vast.error();
  EXPECT_EQ(canvas->load_requests().size(), 6u);
}

TEST(SurfaceFormatTest, PrefersTheFirstPlainFormat) {
  const SurfaceFormat srgb{.name = "sRGB", .srgb = true};
  const SurfaceFormat plain{.name = "plain", .srgb = false};
  const SurfaceFormat other{.name = "other", .srgb = false};
  const struct {
    std::vector<SurfaceFormat> formats;
    std::size_t expected;
  } cases[] = {
      {{srgb, plain}, 1},
      {{plain, srgb}, 0},
      {{srgb, srgb, other, plain}, 2},
      {{srgb, srgb}, 0},  // all sRGB: the first one
      {{}, static_cast<std::size_t>(-1)},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_surface_format(c.formats), c.expected);
  // What the window system offers lists sRGB first, and the choice passes it over.
  const auto offered = offered_surface_formats();
  EXPECT_FALSE(offered[choose_surface_format(offered)].srgb);
}

}  // namespace
}  // namespace quillon
