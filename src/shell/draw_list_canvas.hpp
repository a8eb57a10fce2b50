// The window's canvas on the CPU side: records every drawing call of a frame into a DrawList
// (signed-distance shapes, image quads, glyph quads from the atlas) for the GL renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/measuring_canvas.hpp"
#include "fonts/font_engine.hpp"
#include "shell/draw_list.hpp"
#include "shell/glyph_atlas.hpp"
#include "shell/image_store.hpp"

namespace quillon {

// What turns a list recorded so far into pixels for a snapshot (the window's renderer).
class FrameReadback {
 public:
  // The pixels `list` draws on its whole surface, RGBA rows from the top; empty when they
  // cannot be read.
  virtual std::vector<std::uint8_t> read_back(const DrawList& list) = 0;

 protected:
  ~FrameReadback() = default;
};

class DrawListCanvas final : public MeasuringCanvas {
 public:
  // Borrows all three for its lifetime.
  DrawListCanvas(FontEngine& fonts, GlyphAtlas& atlas, ImageStore& images);

  // Borrowed until set again; without one (null) snapshots give nothing.
  void set_readback(FrameReadback* readback) { readback_ = readback; }

  // Starts a new frame of `size` pixels: an empty list cleared to opaque black, origin (0, 0).
  void begin_frame(PixelSize size);
  const DrawList& draw_list() const { return list_; }

  PixelSize size() const override { return list_.size; }
  void set_origin(Point origin) override { origin_ = origin; }
  Point origin() const override { return origin_; }
  void clear(Color color) override;
  void fill_rect(Rect rect, Color color) override;
  void fill_rounded_rect(Rect rect, float radius, Color color) override;
  void stroke_rounded_rect(Rect rect, float radius, float line_width, Color color) override;
  void line(Point from, Point to, float line_width, Color color) override;
  void fill_image_rect(ImageId image, Rect rect, float opacity) override;
  using Canvas::load_image;
  [[nodiscard]] std::expected<LoadedImage, std::string> load_image(const std::string& path,
                                                                   ImageRoom& room) override;
  void release_image(ImageId image) override;
  float text(Point at, std::string_view text, const TextStyle& style) override;
  std::optional<Picture> snapshot(PixelSize size) override;

 private:
  FontEngine& fonts() override { return fonts_; }
  void rounded_rect(Rect rect, float radius, float stroke_half_width, Color color);

  FontEngine& fonts_;
  GlyphAtlas& atlas_;
  ImageStore& images_;
  DrawList list_;
  Point origin_;
  FrameReadback* readback_ = nullptr;
};

// Where text drawn at `at` with `align` starts on its baseline, for a text `advance` wide.
Point aligned_baseline(Point at, TextAlign align, float advance, const FontMetrics& metrics);

}  // namespace quillon
