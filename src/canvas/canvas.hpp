// The 2D canvas the player draws on: a few verbs over value types. Coordinates are pixels with
// y downwards, relative to the current origin (the top-left corner until set_origin moves it).
// Text is positioned on its alphabetic baseline unless the alignment says otherwise. Colours
// are the scene's packed straight RGBA and reach the window unchanged (no sRGB conversion).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/picture.hpp"
#include "fonts/font_slot.hpp"
#include "util/geometry.hpp"

namespace quillon {

// Handle of an image loaded into one canvas; valid for that canvas's lifetime.
enum class ImageId : std::uint32_t {};

struct LoadedImage {
  ImageId id{};
  int width = 0;  // pixels of the decoded file
  int height = 0;
};

// The bytes a loaded image of width x height pixels holds: 4 a pixel for the picture and for
// each smaller level of its mipmap chain (each side halved, rounded down but at least 1, down to
// 1x1). 0 for an empty image.
constexpr std::size_t image_bytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::size_t total = w * h * 4;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    total += w * h * 4;
  }
  return total;
}

// Asked by load_image once the file's header has told the image's size, before anything is
// decoded: nothing when the image may be held (the one asked has made room for it, releasing
// other images as it sees fit), or why not, which the load then fails with.
class ImageRoom {
 public:
  virtual std::optional<std::string> make_room(int width, int height) = 0;

 protected:
  ~ImageRoom() = default;
};

// Room for any image.
class AnyImageRoom final : public ImageRoom {
 public:
  std::optional<std::string> make_room(int, int) override { return std::nullopt; }
};

enum class HorizontalAlign : std::uint8_t { left, center, right };
// baseline: the alphabetic baseline at y; middle: halfway between the font's ascender and
// descender at y; top: the ascender at y; bottom: the descender at y.
enum class VerticalAlign : std::uint8_t { baseline, middle, top, bottom };

struct TextAlign {
  HorizontalAlign horizontal = HorizontalAlign::left;
  VerticalAlign vertical = VerticalAlign::baseline;
  friend constexpr bool operator==(TextAlign, TextAlign) = default;
};

struct TextStyle {
  FontSlot font = FontSlot::default_regular;
  float size = 16;  // pixels per em
  Color color = Color::from_rgba(0, 0, 0, 255);
  TextAlign align{};
  friend constexpr bool operator==(const TextStyle&, const TextStyle&) = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Size of the drawing surface in pixels.
  virtual PixelSize size() const = 0;

  // Moves the origin to `origin`, given in surface pixels from the top-left corner; it stays for
  // the rest of the frame or until set again.
  virtual void set_origin(Point origin) = 0;
  // The current origin in surface pixels from the top-left corner.
  virtual Point origin() const = 0;

  // Paints the whole surface with `color`; whatever was drawn before in this frame is covered.
  virtual void clear(Color color) = 0;

  virtual void fill_rect(Rect rect, Color color) = 0;
  // The corner radius is clamped to half the shorter side.
  virtual void fill_rounded_rect(Rect rect, float radius, Color color) = 0;
  // An outline centred on the rounded rectangle's edge, `line_width` pixels wide.
  virtual void stroke_rounded_rect(Rect rect, float radius, float line_width, Color color) = 0;
  // A straight segment with square-cut ends, `line_width` pixels wide.
  virtual void line(Point from, Point to, float line_width, Color color) = 0;
  // The whole image stretched over exactly `rect`, with its own alpha times `opacity` (0..1).
  virtual void fill_image_rect(ImageId image, Rect rect, float opacity) = 0;

  // Decodes a PNG or JPEG file, once `room` has agreed to hold it. The error is the decoder's
  // text, or the room's refusal.
  [[nodiscard]] virtual std::expected<LoadedImage, std::string> load_image(const std::string& path,
                                                                           ImageRoom& room) = 0;
  // The same with room for any image.
  [[nodiscard]] std::expected<LoadedImage, std::string> load_image(const std::string& path) {
    AnyImageRoom room;
    return load_image(path, room);
  }
  // Frees what the canvas holds for a loaded image. Its handle is not given out again, and
  // drawing with it draws nothing.
  virtual void release_image(ImageId image) = 0;

  // Draws `text` (UTF-8) at `at` and returns its advance in pixels. A text far wider than the
  // surface may be laid out only as far as it can fill the surface's width; the alignment then
  // places that start, and the advance is that start's.
  virtual float text(Point at, std::string_view text, const TextStyle& style) = 0;
  // The advance of `text` in pixels, as drawn (shaped, kerning included).
  virtual float measure_text(FontSlot font, float size, std::string_view text) = 0;
  // How many bytes of `text` fit into `width` pixels, breaking only where Unicode line breaking
  // allows (a break after white space keeps that white space in the count, and trailing white
  // space does not count against the width). The whole length when all of it fits; 0 when not
  // even the first piece fits. A mandatory break (a line feed) ends the count after it.
  virtual std::size_t break_text(FontSlot font, float size, std::string_view text, float width) = 0;
  // The visual lines of a paragraph in `width` pixels: the ranges break_text gives when asked
  // again for the rest of the text after each line, measured in one pass. The lines stop where
  // not even the first piece of the rest fits; no lines for an empty text.
  virtual std::vector<LineRange> break_lines(FontSlot font, float size, std::string_view text,
                                             float width) = 0;
  virtual FontMetrics font_metrics(FontSlot font, float size) = 0;

  // What this frame has drawn so far on the whole surface, reduced to `size` pixels by
  // shrink_picture; none when the canvas cannot read back what it draws. The frame goes on
  // unchanged. It costs a rendering of the frame so far: a picture now and then, not one every
  // frame.
  virtual std::optional<Picture> snapshot(PixelSize size) = 0;
};

}  // namespace quillon
