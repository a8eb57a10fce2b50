// A canvas for tests: it keeps every drawing call as a value instead of drawing, and measures
// and breaks text with the real built-in fonts, so layout code is tested with true metrics.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "canvas/measuring_canvas.hpp"
#include "fonts/font_engine.hpp"

namespace quillon {

namespace recorded {
struct Clear {
  Color color;
  friend bool operator==(const Clear&, const Clear&) = default;
};
struct SetOrigin {
  Point origin;
  friend bool operator==(const SetOrigin&, const SetOrigin&) = default;
};
struct FillRect {
  Rect rect;
  Color color;
  friend bool operator==(const FillRect&, const FillRect&) = default;
};
struct FillRoundedRect {
  Rect rect;
  float radius;
  Color color;
  friend bool operator==(const FillRoundedRect&, const FillRoundedRect&) = default;
};
struct StrokeRoundedRect {
  Rect rect;
  float radius;
  float line_width;
  Color color;
  friend bool operator==(const StrokeRoundedRect&, const StrokeRoundedRect&) = default;
};
struct Line {
  Point from;
  Point to;
  float line_width;
  Color color;
  friend bool operator==(const Line&, const Line&) = default;
};
struct FillImageRect {
  ImageId image;
  Rect rect;
  float opacity;
  friend bool operator==(const FillImageRect&, const FillImageRect&) = default;
};
struct Text {
  Point at;  // as passed, before alignment
  std::string text;
  TextStyle style;
  float advance;
  friend bool operator==(const Text&, const Text&) = default;
};
}  // namespace recorded

using DrawCall = std::variant<recorded::Clear, recorded::SetOrigin, recorded::FillRect,
                              recorded::FillRoundedRect, recorded::StrokeRoundedRect,
                              recorded::Line, recorded::FillImageRect, recorded::Text>;

class RecordingCanvas final : public MeasuringCanvas {
 public:
  // With the eight built-in fonts; fails only if one of them is rejected.
  [[nodiscard]] static std::expected<RecordingCanvas, std::string> create(PixelSize size);
  RecordingCanvas(FontEngine fonts, PixelSize size);

  // Images known without a file: load_image of `path` then gives this size.
  void add_image(const std::string& path, int width, int height);
  void set_size(PixelSize size) { size_ = size; }
  FontEngine& fonts() override { return fonts_; }

  // The calls since construction or the last take_calls.
  const std::vector<DrawCall>& calls() const { return calls_; }
  std::vector<DrawCall> take_calls() { return std::exchange(calls_, {}); }
  // The calls of one kind among calls(), in call order.
  template <typename Call>
  std::vector<Call> calls_of() const {
    std::vector<Call> out;
    for (const DrawCall& call : calls_) {
      if (const auto* c = std::get_if<Call>(&call)) out.push_back(*c);
    }
    return out;
  }
  // Every path given to load_image, in call order.
  const std::vector<std::string>& load_requests() const { return load_requests_; }
  // What the images loaded and not released would hold in the window (image_bytes of each).
  std::size_t held_image_bytes() const;
  // Whether the image was loaded and is not released.
  bool holds(ImageId image) const { return held_.contains(image); }

  PixelSize size() const override { return size_; }
  void set_origin(Point origin) override;
  Point origin() const override { return origin_; }
  void clear(Color color) override;
  void fill_rect(Rect rect, Color color) override;
  void fill_rounded_rect(Rect rect, float radius, Color color) override;
  void stroke_rounded_rect(Rect rect, float radius, float line_width, Color color) override;
  void line(Point from, Point to, float line_width, Color color) override;
  void fill_image_rect(ImageId image, Rect rect, float opacity) override;
  using Canvas::load_image;
  // Preset images first, then the file's header read for its size, refused as the window's
  // canvas would refuse it before decoding; the pixels are never decoded.
  [[nodiscard]] std::expected<LoadedImage, std::string> load_image(const std::string& path,
                                                                   ImageRoom& room) override;
  void release_image(ImageId image) override;
  float text(Point at, std::string_view text, const TextStyle& style) override;
  // A picture of `size` (clamped as shrink_picture clamps it) filled with the colour of the
  // last clear (opaque black before any), standing in for the pixels that are never drawn.
  std::optional<Picture> snapshot(PixelSize size) override;

  // Where each snapshot was taken: the number of calls() before it, in snapshot order.
  const std::vector<std::size_t>& snapshot_points() const { return snapshot_points_; }

 private:
  FontEngine fonts_;
  PixelSize size_;
  Point origin_{};
  std::vector<DrawCall> calls_;
  std::map<std::string, std::pair<int, int>> preset_images_;
  std::vector<std::string> load_requests_;
  std::vector<std::size_t> snapshot_points_;
  std::map<ImageId, std::size_t> held_;  // bytes by image
  std::uint32_t next_image_ = 0;
};

}  // namespace quillon
