// The glyph atlas's packing: glyphs never overlap, and glyphs of mixed heights share shelves
// before the atlas grows.
#include "shell/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace quillon {
namespace {

TEST(GlyphAtlas, MixedHeightsShareShelvesWithoutOverlapping) {
  auto fonts = FontEngine::with_builtin_fonts();
  ASSERT_TRUE(fonts);
  // A title screen: each size spans heights from dots to capitals and descenders.
  const struct {
    FontSlot slot;
    float size;
    std::string_view text;
  } texts[] = {
      {FontSlot::default_bold, 96, "The Lighthouse, by night."},
      {FontSlot::default_regular, 36, "Start Load Settings Characters Exit"},
      {FontSlot::default_italic, 18, "Quick save: Saturday, 3 of June; 12:40 p.m. (quiet)"},
      {FontSlot::mono, 18, "v1.2 [beta] -- {ok}"},
  };
  GlyphAtlas atlas(2048, 4096);
  std::vector<AtlasGlyph> placed;
  for (const auto& text : texts) {
    for (const PlacedGlyph& shaped : fonts->shape(text.slot, text.size, text.text).glyphs) {
      const auto got = atlas.glyph(*fonts, text.slot, shaped.glyph, text.size);
      ASSERT_TRUE(got) << text.text;
      // A glyph met again is the same one, where it was put the first time.
      const bool again = std::any_of(placed.begin(), placed.end(), [&](const AtlasGlyph& p) {
        return p.x == got->x && p.y == got->y && p.width == got->width;
      });
      if (got->width > 0 && !again) placed.push_back(*got);
    }
  }
  ASSERT_GT(placed.size(), 60u);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const AtlasGlyph& a = placed[i];
    EXPECT_LE(a.x + a.width, atlas.width());
    EXPECT_LE(a.y + a.height, atlas.height());
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const AtlasGlyph& b = placed[j];
      const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                         b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap";
    }
  }
  // The tallest glyphs' shelf and the rest on shelves beside them: the atlas stays at the
  // height of a few shelves.
  EXPECT_LE(atlas.height(), 256);
}

}  // namespace
}  // namespace quillon
