// The test twin of the window's canvas: it records calls as values and measures with the real
// fonts; images are known from their headers alone.
#include "canvas/recording_canvas.hpp"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(RecordingCanvasTest, RecordsCallsWithRealMetrics) {
  auto canvas = RecordingCanvas::create({1280, 720});
  ASSERT_TRUE(canvas) << canvas.error();
  const TextStyle style{
      .font = FontSlot::mono, .size = 20, .color = Color::from_rgba(1, 2, 3, 255)};
  const float advance = canvas->text({10, 20}, "abc", style);
  EXPECT_FLOAT_EQ(advance, canvas->measure_text(FontSlot::mono, 20, "abc"));
  EXPECT_NEAR(advance, 3 * 0.602f * 20, 0.05f);
  canvas->fill_rounded_rect({1, 2, 3, 4}, 5, Color::from_rgba(9, 9, 9, 255));
  ASSERT_EQ(canvas->calls().size(), 2u);
  EXPECT_EQ(std::get<recorded::Text>(canvas->calls()[0]),
            (recorded::Text{{10, 20}, "abc", style, advance}));
  EXPECT_EQ(std::get<recorded::FillRoundedRect>(canvas->calls()[1]),
            (recorded::FillRoundedRect{{1, 2, 3, 4}, 5, Color::from_rgba(9, 9, 9, 255)}));
  EXPECT_EQ(canvas->take_calls().size(), 2u);
  EXPECT_TRUE(canvas->calls().empty());
  EXPECT_EQ(canvas->break_text(FontSlot::default_regular, 20, "two words", 1000), 9u);
}

}  // namespace
}  // namespace quillon
