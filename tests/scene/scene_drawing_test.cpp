#include "scene/scene_drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

constexpr auto kDialog = SettingLevel::dialog;

GroupIndex group(std::uint32_t i) {
  return static_cast<GroupIndex>(i);
}
ObjectIndex object(std::uint32_t i) {
  return static_cast<ObjectIndex>(i);
}

// A scene written through the same changes dialog lines make.
struct SceneBuilder {
  SceneSettings scene;

  void set(SettingTarget target, SettingData value) {
    scene.apply(SettingChange{SettingKey{std::move(target), std::nullopt}, std::move(value)},
                kDialog);
  }
  void image(std::uint32_t g, std::uint32_t v, std::string path) {
    set(ImageKey{group(g), static_cast<VariantIndex>(v)}, SettingData{std::move(path)});
  }
  void show(std::uint32_t o, std::uint32_t g) {
    set(ObjectImageKey{object(o)}, SettingData{std::optional<GroupIndex>(group(g))});
  }
  void place(std::uint32_t o, ObjectLayoutField field, float value) {
    set(ObjectLayoutKey{object(o), field}, SettingData{value});
  }
  void anchor(std::uint32_t o, std::uint32_t g, std::uint32_t a, Position position) {
    set(AnchorKey{group(g), static_cast<AnchorIndex>(a)}, SettingData{position});
    set(ObjectAnchorKey{object(o)},
        SettingData{std::optional<AnchorIndex>(static_cast<AnchorIndex>(a))});
  }
  void view(LayoutField field, float value) {
    set(LayoutKey{LayoutBoxName::view, field}, SettingData{value});
  }
};

class SceneDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = RecordingCanvas::create({1600, 900});
    ASSERT_TRUE(created) << created.error();
    canvas_.emplace(std::move(*created));
    canvas().add_image("images/wide.png", 200, 100);
    canvas().add_image("images/square.png", 64, 64);
    canvas().add_image("images/tall.png", 50, 100);
    canvas().add_image("/elsewhere/face.png", 30, 30);
  }
  RecordingCanvas& canvas() { return *canvas_; }

  std::vector<Rect> image_rects() const {
    std::vector<Rect> out;
    for (const DrawCall& call : canvas_->calls()) {
      if (const auto* c = std::get_if<recorded::FillImageRect>(&call)) {
        EXPECT_EQ(c->opacity, 1);
        out.push_back(c->rect);
      }
    }
    return out;
  }

  std::vector<Rect> draw(const SceneSettings& scene, ViewState view = {},
                         ViewGeometry geometry = {16, 9, 100}) {
    canvas().take_calls();
    draw_scene(canvas(), scene, "", view, geometry, images_, diagnostics_);
    return image_rects();
  }

  std::optional<RecordingCanvas> canvas_;
  ImageCache images_{"images"};
  CollectedDiagnostics diagnostics_;
};

void expect_rect(const Rect& got, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(got.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(got.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(got.width, expected.width, 1e-3) << what;
  EXPECT_NEAR(got.height, expected.height, 1e-3) << what;
}

TEST_F(SceneDrawingTest, ImagesFitTheViewKeepingTheirAspect) {
  const struct {
    std::string path;
    Rect expected;
  } cases[] = {
      {"wide.png", {-800, -400, 1600, 800}},  // ratio 2 is wider than 16:9: the view's width
      {"square.png", {-450, -450, 900, 900}},
      {"tall.png", {-225, -450, 450, 900}},
  };
  for (const auto& c : cases) {
    SceneBuilder b;
    b.image(0, 0, c.path);
    b.show(0, 0);
    const auto rects = draw(b.scene);
    ASSERT_EQ(rects.size(), 1u) << c.path;
    expect_rect(rects[0], c.expected, c.path);
  }
}

TEST_F(SceneDrawingTest, ScaleZoomPositionAndAnchorPlaceTheImage) {
  SceneBuilder reference;
  reference.image(0, 0, "square.png");
  reference.show(0, 0);
  const Rect square = draw(reference.scene).at(0);

  // Object scale 0.5 times group scale 2 is scale 1.
  SceneBuilder halves = reference;
  halves.place(0, ObjectLayoutField::scale, 0.5f);
  halves.set(GroupScaleKey{group(0)}, SettingData{2.0f});
  expect_rect(draw(halves.scene).at(0), square, "0.5 x 2");

  // An anchor moves the image left and up by its share of half the view, times the scale but
  // not the zoom; the position is in view units from the view's centre, zoomed.
  SceneBuilder moved = reference;
  moved.place(0, ObjectLayoutField::hor, 3);
  moved.place(0, ObjectLayoutField::ver, -1);
  moved.place(0, ObjectLayoutField::scale, 0.5f);
  moved.anchor(0, 0, 2, Position{1, 0.5f});
  const ViewState view{.hor = 1, .ver = 1, .zoom = 2};
  // w = 900 x 2 x 0.5 = 900; left = (3 - 1) x 2 x 100 - 1 x 1600 x 0.5 / 2 - 450
  expect_rect(draw(moved.scene, view).at(0), {400 - 400 - 450, -400 - 112.5f - 450, 900, 900},
              "moved");

  // An anchor index the group holds no position for is (0, 0).
  SceneBuilder unknown_anchor = reference;
  unknown_anchor.set(ObjectAnchorKey{object(0)},
                     SettingData{std::optional<AnchorIndex>(static_cast<AnchorIndex>(7))});
  expect_rect(draw(unknown_anchor.scene).at(0), square, "unknown anchor");
}

TEST_F(SceneDrawingTest, AWiderWindowKeepsTheUnitAndTheSceneCentred) {
  EXPECT_EQ(view_geometry(16, 9, {1600, 900}).unit, 100);
  EXPECT_EQ(view_geometry(16, 9, {3200, 900}).unit, 100);
  EXPECT_EQ(view_geometry(16, 9, {1600, 1800}).unit, 100);
  EXPECT_EQ(view_geometry(16, 9, {800, 900}).unit, 50);
  EXPECT_EQ(view_geometry(0, 9, {800, 900}).unit, 0);

  SceneBuilder b;
  b.image(0, 0, "wide.png");
  b.show(0, 0);
  b.set(ColorKey{ColorSlot{ColorArea::background}}, SettingData{Color{0xff302010}});
  b.set(ColorKey{ColorSlot{ColorArea::foreground}}, SettingData{Color{0xff000000}});
  canvas().set_size({3200, 900});
  const auto rects = draw(b.scene, {}, view_geometry(16, 9, {3200, 900}));
  ASSERT_EQ(rects.size(), 1u);
  expect_rect(rects[0], {-800, -400, 1600, 800}, "centred");
  const auto& calls = canvas().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(std::get<recorded::Clear>(calls[0]).color, Color{0xff302010});
  // The opaque foreground covers the whole window, margins included, over everything.
  EXPECT_EQ(std::get<recorded::FillRect>(calls[2]),
            (recorded::FillRect{{-1600, -450, 3200, 900}, Color{0xff000000}}));
}

TEST_F(SceneDrawingTest, ObjectsAndVariantsDrawInOrderAndFailuresOnce) {
  SceneBuilder b;
  b.image(0, 0, "missing.png");
  b.image(0, 1, "square.png");
  b.image(0, 3, "/elsewhere/face.png");  // variant 2 has no path
  b.image(1, 0, "missing.png");
  b.show(0, 0);
  b.show(1, 1);
  b.show(3, 5);  // a group without data; object 2 shows nothing
  for (int frame = 0; frame < 3; ++frame) {
    const auto rects = draw(b.scene);
    ASSERT_EQ(rects.size(), 2u);
    expect_rect(rects[0], {-450, -450, 900, 900}, "square");
  }
  ASSERT_EQ(diagnostics_.lines.size(), 1u);
  EXPECT_EQ(diagnostics_.lines[0].rfind("Error loading image missing.png: ", 0), 0u)
      << diagnostics_.lines[0];
  EXPECT_GT(diagnostics_.lines[0].size(), std::string("Error loading image missing.png: ").size());
  EXPECT_EQ(
      canvas().load_requests(),
      (std::vector<std::string>{"images/missing.png", "images/square.png", "/elsewhere/face.png"}));
}

// What a frame of the scene loads is known before the frame: the same paths, in the same order.
TEST_F(SceneDrawingTest, TheImagesAFrameLoadsAreKnownAhead) {
  SceneBuilder b;
  b.image(0, 0, "missing.png");
  b.image(0, 1, "square.png");
  b.image(0, 3, "/elsewhere/face.png");
  b.image(1, 0, "square.png");  // shown twice, loaded once
  b.image(2, 0, "tall.png");    // in no object
  b.show(0, 0);
  b.show(1, 1);
  b.show(3, 5);
  const auto paths = scene_image_paths(b.scene, "");
  EXPECT_EQ(paths, (std::vector<std::string>{"missing.png", "square.png", "/elsewhere/face.png"}));
  std::vector<std::string> files;
  for (const std::string& path : paths) files.push_back(images_.file_path(path));
  draw(b.scene);
  EXPECT_EQ(files, canvas().load_requests());
}

// More pictures than the cache holds, one drawn a frame: what is held never exceeds the bound
// (three screens, a screen at least a picture the size of the window), the least recently
// drawn go first, and one that comes back is loaded again.
TEST_F(SceneDrawingTest, PicturesAreHeldWithinABoundLeastRecentlyDrawnFirstOut) {
  constexpr int kPictures = 10;
  for (int i = 0; i < kPictures; ++i) {
    canvas().add_image("images/p" + std::to_string(i) + ".png", 1024, 1024);
  }
  const std::size_t bound = kScreensOfPicturesKept * image_bytes(1600, 900);
  const std::size_t picture = image_bytes(1024, 1024);
  const auto show = [&](int i) {
    SceneBuilder b;
    b.image(0, 0, "p" + std::to_string(i) + ".png");
    b.show(0, 0);
    EXPECT_EQ(draw(b.scene).size(), 1u) << i;
    for (const auto& fill : canvas().calls_of<recorded::FillImageRect>()) {
      EXPECT_TRUE(canvas().holds(fill.image)) << i;
    }
    EXPECT_LE(canvas().held_image_bytes(), bound) << i;
    EXPECT_EQ(images_.held_bytes(), canvas().held_image_bytes()) << i;
  };
  for (int i = 0; i < kPictures; ++i) show(i);
  const std::size_t kept = bound / picture;
  ASSERT_GE(kept, 2u);
  EXPECT_EQ(canvas().held_image_bytes(), kept * picture);
  EXPECT_EQ(canvas().load_requests().size(), std::size_t{kPictures});
  // The most recent come from the cache, in any order; the oldest is loaded again.
  for (int i = kPictures - 1; i >= kPictures - static_cast<int>(kept); --i) show(i);
  EXPECT_EQ(canvas().load_requests().size(), std::size_t{kPictures});
  show(0);
  EXPECT_EQ(canvas().load_requests().size(), std::size_t{kPictures} + 1);
  EXPECT_EQ(canvas().load_requests().back(), "images/p0.png");
  EXPECT_TRUE(diagnostics_.lines.empty());
}

// A picture that finds no room beside the others of its frame is not drawn, is reported once,
// and is drawn when a later frame leaves room for it.
TEST_F(SceneDrawingTest, APictureWithoutRoomIsNotDrawnAndReportedOnce) {
  canvas().add_image("images/vast-a.png", 8192, 8192);
  canvas().add_image("images/vast-b.png", 8192, 8192);
  SceneBuilder both;
  both.image(0, 0, "vast-a.png");
  both.image(1, 0, "vast-b.png");
  both.show(0, 0);
  both.show(1, 1);
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(draw(both.scene).size(), 1u) << frame;
  EXPECT_EQ(diagnostics_.lines,
            std::vector<std::string>{"Error loading image vast-b.png: 8192x8192 pixels need 342 "
                                     "MiB, more than the 170 MiB left for pictures"});
  EXPECT_EQ(canvas().held_image_bytes(), image_bytes(8192, 8192));
  // Its size is known: the later frames did not open its file again.
  EXPECT_EQ(canvas().load_requests().size(), 2u);

  SceneBuilder alone;
  alone.image(1, 0, "vast-b.png");
  alone.show(1, 1);
  EXPECT_EQ(draw(alone.scene).size(), 1u);
  EXPECT_EQ(canvas().held_image_bytes(), image_bytes(8192, 8192));
  EXPECT_EQ(canvas().load_requests().back(), "images/vast-b.png");
  EXPECT_EQ(diagnostics_.lines.size(), 1u);
}

// The first bytes of a PNG file of width x height (what the recording canvas reads), and `tail`.
std::string png_header(std::uint32_t width, std::uint32_t height, std::string_view tail = {}) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const std::uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes += static_cast<char>((value >> shift) & 0xff);
  }
  return bytes + std::string(tail);
}

// A file by its own path (a save's picture): held like the scene's pictures, loaded again once
// the file has changed, and a bad version reported once.
TEST_F(SceneDrawingTest, AFileIsLoadedAgainWhenItChanges) {
  test_support::TempDir dir;
  const std::string path = dir.write("saves/3.png", png_header(40, 30));
  images_.begin_frame(canvas());
  const auto first = images_.load_file(canvas(), path, diagnostics_);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 40);
  images_.begin_frame(canvas());
  EXPECT_EQ(images_.load_file(canvas(), path, diagnostics_)->id, first->id);
  EXPECT_EQ(canvas().load_requests(), std::vector<std::string>{path});

  dir.write("saves/3.png", png_header(60, 30, "and more"));
  images_.begin_frame(canvas());
  const auto second = images_.load_file(canvas(), path, diagnostics_);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width, 60);
  EXPECT_FALSE(canvas().holds(first->id));
  EXPECT_EQ(images_.held_bytes(), canvas().held_image_bytes());

  dir.write("saves/3.png", "no picture at all");
  for (int frame = 0; frame < 2; ++frame) {
    images_.begin_frame(canvas());
    EXPECT_FALSE(images_.load_file(canvas(), path, diagnostics_));
  }
  EXPECT_EQ(diagnostics_.lines,
            std::vector<std::string>{"Error loading image " + path + ": Unsupported image format"});
  EXPECT_EQ(images_.held_bytes(), 0u);
  EXPECT_EQ(canvas().held_image_bytes(), 0u);
}

TEST(ViewMovement, TheViewTimingIsAHalfLife) {
  SceneBuilder b;
  b.view(LayoutField::hor, 4);
  b.view(LayoutField::ver, -2);
  b.view(LayoutField::zoom, 3);
  ViewState view;
  update_view(view, b.scene, "", 1.0f / 60);
  EXPECT_EQ(view, (ViewState{4, -2, 3}));  // half-life 0: there at once

  b.set(TimingKey{Timing::view}, SettingData{1.0f});
  ViewState smooth;
  for (int i = 0; i < 60; ++i) update_view(smooth, b.scene, "", 1.0f / 60);
  EXPECT_NEAR(smooth.hor, 2, 1e-4);
  EXPECT_NEAR(smooth.ver, -1, 1e-4);
  EXPECT_NEAR(smooth.zoom, 2, 1e-4);
  for (int i = 0; i < 60; ++i) update_view(smooth, b.scene, "", 1.0f / 60);
  EXPECT_NEAR(smooth.hor, 3, 1e-4);
}

TEST(ViewMovement, AGlideEndsAtItsTargetInsteadOfCreepingTowardsIt) {
  SceneBuilder b;
  b.set(TimingKey{Timing::view}, SettingData{0.1f});
  // Back to the centre from an offset: towards 0 a float can halve its distance for a very
  // long time, and each step would be a frame to draw.
  ViewState view{4, -2, 3};
  for (int i = 0; i < 600; ++i) update_view(view, b.scene, "", 1.0f / 60);
  EXPECT_EQ(view, (ViewState{0, 0, 1}));
}

}  // namespace
}  // namespace quillon
