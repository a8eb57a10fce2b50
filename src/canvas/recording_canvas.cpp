/*
 * Keeps drawing calls as values in calls_ and answers text and image requests without painting
 * anything. Coordinates are stored as passed and a moved origin is an entry of its own, so surface
 * positions come from applying the SetOrigin entries in order. Loading takes another path: the
 * size comes from a preset or the file's header, the room is asked, and only then is a handle
 * issued and its bytes entered in held_.
 */
#include "canvas/recording_canvas.hpp"

#include <algorithm>

#include "canvas/image_header.hpp"

namespace quillon {
namespace {

// There is no GPU to ask; this is the largest texture side the GPUs we run on accept.
constexpr int kLargestImageSide = 16384;

}  // namespace

std::expected<RecordingCanvas, std::string> RecordingCanvas::create(PixelSize size) {
  auto fonts = FontEngine::with_builtin_fonts();
  if (!fonts) return std::unexpected(std::move(fonts).error());
  return RecordingCanvas(std::move(*fonts), size);
}

RecordingCanvas::RecordingCanvas(FontEngine fonts, PixelSize size)
    : fonts_(std::move(fonts)), size_(size) {}

// Adding the same path again replaces its size for later loads; images already loaded keep the
// size they were given.
void RecordingCanvas::add_image(const std::string& path, int width, int height) {
  preset_images_[path] = {width, height};
}

void RecordingCanvas::set_origin(Point origin) {
  origin_ = origin;
  calls_.emplace_back(std::in_place_type<recorded::SetOrigin>, origin);
}

void RecordingCanvas::clear(Color color) {
  calls_.emplace_back(std::in_place_type<recorded::Clear>, color);
}

void RecordingCanvas::fill_rect(Rect rect, Color color) {
  calls_.emplace_back(std::in_place_type<recorded::FillRect>, rect, color);
}

void RecordingCanvas::fill_rounded_rect(Rect rect, float radius, Color color) {
  calls_.emplace_back(std::in_place_type<recorded::FillRoundedRect>, rect, radius, color);
}

void RecordingCanvas::stroke_rounded_rect(Rect rect, float radius, float line_width, Color color) {
  calls_.emplace_back(std::in_place_type<recorded::StrokeRoundedRect>, rect, radius, line_width,
                      color);
}

void RecordingCanvas::line(Point from, Point to, float line_width, Color color) {
  calls_.emplace_back(std::in_place_type<recorded::Line>, from, to, line_width, color);
}

void RecordingCanvas::fill_image_rect(ImageId image, Rect rect, float opacity) {
  calls_.emplace_back(std::in_place_type<recorded::FillImageRect>, image, rect, opacity);
}

std::expected<LoadedImage, std::string> RecordingCanvas::load_image(const std::string& path,
                                                                    ImageRoom& room) {
  // Noted before anything can fail, so failed and refused loads are listed too.
  load_requests_.push_back(path);
  int width, height;
  if (auto preset = preset_images_.find(path); preset != preset_images_.end()) {
    std::tie(width, height) = preset->second;
  } else {
    auto size = read_image_size(path, kLargestImageSide);
    if (!size) return std::unexpected(std::move(size).error());
    width = static_cast<int>(size->width);
    height = static_cast<int>(size->height);
  }
  // A refusal returns before next_image_ advances, so it uses up no handle and adds nothing to
  // held_.
  if (auto refusal = room.make_room(width, height)) return std::unexpected(std::move(*refusal));
  // The counter only rises and release_image leaves it alone, so after handle 0 is released the
  // next load still gets a new one.
  const auto id = static_cast<ImageId>(next_image_++);
  held_.emplace(id, image_bytes(width, height));
  return LoadedImage{id, width, height};
}

std::optional<Picture> RecordingCanvas::snapshot(PixelSize size) {
  snapshot_points_.push_back(calls_.size());
  Color fill = Color::from_rgba(0, 0, 0, 255);
  // The scan runs to the end so that the last clear wins. It sees only what calls_ holds now: a
  // clear already removed by take_calls no longer counts, and the fill is black again.
  for (const DrawCall& call : calls_) {
    if (const auto* cleared = std::get_if<recorded::Clear>(&call)) fill = cleared->color;
  }
  // A side of 0 is raised to 1 because std::clamp needs an upper bound that is not below its lower
  // one.
  const PixelSize surface{std::max(size_.width, 1), std::max(size_.height, 1)};
  const PixelSize shrunk{std::clamp(size.width, 1, surface.width),
                         std::clamp(size.height, 1, surface.height)};
  Picture picture{shrunk, {}};
  picture.rgba.reserve(static_cast<std::size_t>(shrunk.width) * shrunk.height * 4);
  for (int i = 0; i < shrunk.width * shrunk.height; ++i) {
    picture.rgba.insert(picture.rgba.end(), {fill.r(), fill.g(), fill.b(), fill.a()});
  }
  return picture;
}

void RecordingCanvas::release_image(ImageId image) {
  // Erasing an id that is not in the map does nothing, so an image may be released twice.
  held_.erase(image);
}

std::size_t RecordingCanvas::held_image_bytes() const {
  std::size_t total = 0;
  for (const auto& [image, bytes] : held_) total += bytes;
  return total;
}

float RecordingCanvas::text(Point at, std::string_view text, const TextStyle& style) {
  const float advance = fonts_.measure(style.font, style.size, text);
  calls_.emplace_back(std::in_place_type<recorded::Text>, at, std::string(text), style, advance);
  return advance;
}

}  // namespace quillon
