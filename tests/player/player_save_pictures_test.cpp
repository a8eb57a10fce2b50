// The picture each save leaves beside its slot: taken of the screen without menus (under the
// save list, or in the frame after a quick save), written as a PNG of a sixth of the window,
// never of another screen than the one saved, never at the cost of the save; and the save and
// load lists showing the selected slot's picture.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>

#include "canvas/recording_canvas.hpp"
#include "support/little_endian.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

using test_support::file_bytes;
using test_support::le64;

constexpr const char* kDialogs =
    "# One\n"
    "Ann: Hello there.\n"
    "\n"
    "# Two\n"
    "Ann: Bye.\n";

// The PNG's size and its first pixel, or nothing when libpng cannot read it.
struct Decoded {
  int width = 0, height = 0;
  Color first;
};
std::optional<Decoded> decode(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) return std::nullopt;
  return Decoded{static_cast<int>(png.width), static_cast<int>(png.height),
                 Color::from_rgba(pixels[0], pixels[1], pixels[2], pixels[3])};
}

const Color kBackground = Color::from_rgba(0x20, 0x40, 0x60, 255);

struct SavePictures : ReaderTest<OrderedStory> {
  RecordingCanvas canvas = *RecordingCanvas::create({1280, 720});

  void SetUp() override {
    test_support::write_story(dir, "# Color\nbackground 204060\n", kDialogs);
    reader.start();
    reader.right();     // One
    reader.seconds(1);  // its line revealed
  }
  std::string saved(const std::string& name) const { return dir.path() + "/tale.saves/" + name; }
  void draw() {
    canvas.take_calls();
    reader.player->draw(canvas);
  }
  // Where the overlay's backdrop starts among the calls of the last frame (the end: none).
  std::size_t backdrop_call() const {
    const auto& calls = canvas.calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const auto* fill = std::get_if<recorded::FillRect>(&calls[i]);
      if (fill && fill->rect.width == 1280) return i;
    }
    return calls.size();
  }
};

TEST_F(SavePictures, ASaveFromTheListKeepsThePictureOfTheScreenUnderIt) {
  draw();
  EXPECT_TRUE(canvas.snapshot_points().empty()) << "no picture while nothing asks for one";
  reader.control_key('s', true);
  draw();
  ASSERT_EQ(canvas.snapshot_points().size(), 1u);
  const std::size_t taken = canvas.snapshot_points()[0];
  EXPECT_LE(taken, backdrop_call()) << "taken before the list is drawn";
  EXPECT_TRUE(std::ranges::any_of(std::span(canvas.calls()).first(taken), [](const DrawCall& c) {
    const auto* text = std::get_if<recorded::Text>(&c);
    return text && text->text.starts_with("Hello");
  })) << "taken after the dialog box is drawn";
  draw();
  EXPECT_EQ(canvas.snapshot_points().size(), 1u) << "taken once while the list is open";

  reader.key(Key::enter);  // the quick slot, empty
  const auto picture = decode(saved("quick.png"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 213);
  EXPECT_EQ(picture->height, 120);
  EXPECT_EQ(picture->first, kBackground);
  // The slot's own bytes are those of any save: the story's position, then tag 4, event 0,
  // block 0.
  EXPECT_EQ(file_bytes(saved("quick.sav")), le64(1) + '\x04' + le64(0) + le64(0));
}

// Control+S draws no frame of its own: the picture comes with the next one, and the picture of
// the slot's older save is gone at once.
TEST_F(SavePictures, AQuickSaveTakesItsPictureFromTheNextFrame) {
  dir.write("tale.saves/quick.png", "an older save's picture");
  reader.control_key('s');
  EXPECT_FALSE(std::filesystem::exists(saved("quick.png")));
  draw();
  ASSERT_EQ(canvas.snapshot_points().size(), 1u);
  ASSERT_TRUE(decode(saved("quick.png")));
  draw();
  EXPECT_EQ(canvas.snapshot_points().size(), 1u);
}

// "Save and Return" leaves for the title before any frame: the title is no picture of the save.
TEST_F(SavePictures, ASaveWhoseScreenIsGoneByTheNextFrameHasNoPicture) {
  reader.key(Key::escape);
  reader.key(Key::up);
  reader.key(Key::up);  // Main Menu
  reader.right();
  ASSERT_TRUE(reader.overlay<overlay::Unsaved>());
  reader.key(Key::enter);  // Save and Return
  ASSERT_TRUE(reader.on<screen::Title>());
  ASSERT_TRUE(std::filesystem::exists(saved("quick.sav")));
  draw();
  EXPECT_FALSE(std::filesystem::exists(saved("quick.png")));
}

TEST_F(SavePictures, APictureThatCannotBeWrittenCostsTheSaveNothing) {
  dir.mkdir("tale.saves/quick.png");
  reader.control_key('s');
  draw();
  EXPECT_FALSE(reader.player->unsaved());
  EXPECT_FALSE(file_bytes(saved("quick.sav")).empty());
  ASSERT_EQ(reader.diagnostics.lines.size(), 1u);
  EXPECT_TRUE(reader.diagnostics.lines[0].starts_with("Failed to save picture: "))
      << reader.diagnostics.lines[0];
  ASSERT_EQ(reader.player->notices().shown().size(), 1u);
  EXPECT_EQ(reader.player->notices().shown()[0].text, "Saved to Quick Save");
}

TEST_F(SavePictures, TheLoadListShowsTheSelectedSlotsPictureWithItsTime) {
  reader.control_key('s');
  draw();
  reader.control_key('s', true);
  draw();
  reader.key(Key::down);
  reader.key(Key::down);
  reader.key(Key::enter);  // Slot 2
  ASSERT_TRUE(std::filesystem::remove(saved("2.png")));

  reader.control_key('o');  // on the quick slot
  draw();
  auto images = canvas.calls_of<recorded::FillImageRect>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(canvas.load_requests().back(), saved("quick.png"));
  // Right of the rows (Layout:Menu is 8 units wide at the centre), in the picture's shape.
  EXPECT_GT(images[0].rect.x, 4 * 80);
  EXPECT_NEAR(images[0].rect.width / images[0].rect.height, 213.0f / 120, 0.01f);
  const std::string time = format_slot_time(slot_list(dir.path() + "/tale.saves")[0].modified);
  EXPECT_TRUE(std::ranges::any_of(canvas.calls_of<recorded::Text>(), [&](const auto& text) {
    return text.text == time && text.at.y > images[0].rect.y + images[0].rect.height;
  })) << "the time under the picture";

  reader.key(Key::down);  // Slot 2: a save without a picture
  draw();
  EXPECT_TRUE(canvas.calls_of<recorded::FillImageRect>().empty());
}

}  // namespace
}  // namespace quillon
