/*
 * Draws a scene frame onto a canvas and keeps the loaded pictures within a memory bound.
 * draw_scene opens a frame on the cache, then asks it for each object's pictures and places them
 * by fit, zoom and scale. A picture not yet held is loaded through the canvas, which calls back
 * into Room with its size so that older pictures go first. The recency list, the byte counts and
 * the frame number must stay in step, since releasing relies on all of them. Between frames,
 * update_view eases the view towards its settings.
 */
#include "scene/scene_drawing.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "util/paths.hpp"

namespace quillon {

// Asked by the canvas once it knows the size of the image being loaded: makes room for it by
// releasing the least recently drawn images, unless the current frame's images leave too
// little room in all.
class ImageCache::Room final : public ImageRoom {
 public:
  Room(ImageCache& cache, Canvas& canvas) : cache_(cache), canvas_(canvas) {}

  std::optional<std::string> make_room(int width, int height) override {
    bytes_ = image_bytes(width, height);
    const std::size_t pinned = cache_.frame_bytes_;
    if (pinned + bytes_ > kMaxPictureBytes) {
      // Tells load_entry that the load failed for lack of room and not because of the file, so a
      // later retry makes sense.
      refused_ = true;
      return fmt::format("{}x{} pixels need {} MiB, more than the {} MiB left for pictures", width,
                         height, mebibytes(bytes_), (kMaxPictureBytes - pinned) >> 20);
    }
    // After the check above the bound is at least pinned + bytes_, so the subtraction cannot wrap.
    // With 100 MiB pinned, a 50 MiB image and a smaller window the bound is 450 MiB, so older
    // images go until at most 400 MiB is held.
    cache_.release_down_to(canvas_, cache_.bound(pinned + bytes_, canvas_.size()) - bytes_);
    return std::nullopt;
  }

  bool refused() const { return refused_; }
  std::size_t bytes() const { return bytes_; }

 private:
  // Rounds up while the room left is rounded down, so the message cannot show equal numbers: 12.5
  // MiB needed with 12.2 MiB left reads as 13 and 12.
  static std::size_t mebibytes(std::size_t bytes) { return (bytes + (1 << 20) - 1) >> 20; }

  ImageCache& cache_;
  Canvas& canvas_;
  std::size_t bytes_ = 0;
  bool refused_ = false;
};

std::size_t ImageCache::bound(std::size_t frame_bytes, PixelSize window) const {
  // The window sets a floor, so a frame of few or small pictures does not empty the cache. A 40
  // MiB frame in a smaller window allows 120 MiB; a 200 MiB frame would allow 600 and is cut to
  // 512.
  const std::size_t screen = std::max(frame_bytes, image_bytes(window.width, window.height));
  return std::min(kScreensOfPicturesKept * screen, kMaxPictureBytes);
}

// recency_ runs from oldest to newest, so once its front belongs to the current frame, so does
// everything behind it, and the loop stops even if more than `bytes` is held. A released entry
// stays in its map with its reported flag, but its recency iterator is dead until the next load
// sets it.
void ImageCache::release_down_to(Canvas& canvas, std::size_t bytes) {
  while (held_bytes_ > bytes && !recency_.empty() && recency_.front()->drawn != frame_) {
    Entry& oldest = *recency_.front();
    recency_.pop_front();
    canvas.release_image(oldest.image.id);
    held_bytes_ -= oldest.bytes;
    oldest.state = Entry::State::released;
    oldest.bytes = 0;
  }
}

// Counts the bytes on the first draw in a frame only, so an image shown by two objects weighs
// once. The splice moves the list node itself, which keeps entry.recency valid.
void ImageCache::mark_drawn(Entry& entry) {
  if (entry.drawn != frame_) frame_bytes_ += entry.bytes;
  entry.drawn = frame_;
  recency_.splice(recency_.end(), recency_, entry.recency);
}

void ImageCache::begin_frame(Canvas& canvas) {
  // Must come before the frame number moves on: the last frame's images still count as current
  // here and so survive the release.
  release_down_to(canvas, bound(frame_bytes_, canvas.size()));
  ++frame_;
  frame_bytes_ = 0;
}

std::optional<LoadedImage> ImageCache::load(Canvas& canvas, std::string_view path_text,
                                            Diagnostics& diagnostics) {
  auto found = images_.find(path_text);
  // A string is made only for a path seen for the first time. recency_ can point at the entries
  // because std::map does not move its elements.
  if (found == images_.end()) found = images_.emplace(std::string(path_text), Entry{}).first;
  return load_entry(canvas, found->second, file_path(path_text), path_text, diagnostics);
}

std::optional<LoadedImage> ImageCache::load_file(Canvas& canvas, const std::string& path,
                                                 Diagnostics& diagnostics) {
  auto found = files_.find(path);
  if (found == files_.end()) found = files_.emplace(path, FileEntry{}).first;
  FileEntry& file = found->second;
  std::optional<FileStamp> stamp;
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(path, error);
  // Skipped after a failed time query, because a size query that succeeds would clear the error.
  const auto size = error ? 0 : std::filesystem::file_size(path, error);
  if (!error) {
    stamp = FileStamp{
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count(),
        size};
  }
  // A file that cannot be examined has no stamp, so while it stays missing the stamps agree and
  // its failure is remembered; once it appears they differ and it is loaded. The stamp is taken
  // before the load, so a change made in between shows up on the next call.
  if (stamp != file.stamp) {
    forget(canvas, file.entry);
    file.stamp = stamp;
  }
  return load_entry(canvas, file.entry, path, path, diagnostics);
}

void ImageCache::release_all(Canvas& canvas) {
  for (Entry* entry : recency_) {
    canvas.release_image(entry->image.id);
    entry->state = Entry::State::released;
    entry->bytes = 0;
  }
  recency_.clear();
  held_bytes_ = 0;
  frame_bytes_ = 0;
}

void ImageCache::forget(Canvas& canvas, Entry& entry) {
  // The counts must lose the bytes before the reset below wipes them. The reset also clears the
  // reported flag, so a new version of a file can report its own failure.
  if (entry.state == Entry::State::held) {
    canvas.release_image(entry.image.id);
    held_bytes_ -= entry.bytes;
    if (entry.drawn == frame_) frame_bytes_ -= entry.bytes;
    recency_.erase(entry.recency);
  }
  entry = Entry{};
}

std::optional<LoadedImage> ImageCache::load_entry(Canvas& canvas, Entry& entry,
                                                  const std::string& file, std::string_view label,
                                                  Diagnostics& diagnostics) {
  switch (entry.state) {
    case Entry::State::held:
      mark_drawn(entry);
      return entry.image;
    case Entry::State::failed:
      return std::nullopt;
    case Entry::State::no_room:
      // Its size is known: until this frame leaves room for it, its file is not even opened.
      if (frame_bytes_ + entry.bytes > kMaxPictureBytes) return std::nullopt;
      break;
    case Entry::State::released:
      break;
  }
  Room room(*this, canvas);
  // The entry is not in recency_ at this point, so making room for its image cannot release the
  // entry itself.
  auto loaded = canvas.load_image(file, room);
  if (!loaded) {
    entry.state = room.refused() ? Entry::State::no_room : Entry::State::failed;
    // A refused image keeps the size it needs, which lets the no_room case above rule out a retry
    // cheaply.
    entry.bytes = room.refused() ? room.bytes() : 0;
    if (!entry.reported) diagnostics.report("Error loading image {}: {}", label, loaded.error());
    entry.reported = true;
    return std::nullopt;
  }
  entry.state = Entry::State::held;
  entry.image = *loaded;
  entry.bytes = image_bytes(loaded->width, loaded->height);
  held_bytes_ += entry.bytes;
  entry.recency = recency_.insert(recency_.end(), &entry);
  // Frame numbers start at 1, so 0 matches no frame and mark_drawn is sure to count the new bytes.
  entry.drawn = 0;
  mark_drawn(entry);
  return entry.image;
}

std::string ImageCache::file_path(std::string_view path_text) const {
  return join_path(directory_, path_text);
}

// Walks objects, groups and variants in the same order and with the same skips as draw_scene; a
// change to one loop needs the same change in the other.
std::vector<std::string> scene_image_paths(const SceneSettings& scene, std::string_view speaker) {
  std::vector<std::string> paths;
  for (std::size_t o = 0; o < scene.object_count(); ++o) {
    const ObjectState object = scene.object_state(static_cast<ObjectIndex>(o), speaker);
    if (!object.image) continue;
    const GroupIndex group = *object.image;
    if (static_cast<std::size_t>(group) >= scene.group_count()) continue;
    for (std::size_t v = 0; v < scene.variant_count(group); ++v) {
      const auto path = scene.variant_path(group, static_cast<VariantIndex>(v), speaker);
      if (path && std::find(paths.begin(), paths.end(), *path) == paths.end()) {
        paths.emplace_back(*path);
      }
    }
  }
  return paths;
}

ViewGeometry view_geometry(float width, float height, PixelSize canvas) {
  ViewGeometry geometry{.width = width, .height = height, .unit = 0};
  if (width > 0 && height > 0) {
    // A 16 x 9 view on a 1920 x 1200 canvas gives min(120, 133.3) = 120 pixels per unit.
    geometry.unit = std::min(static_cast<float>(canvas.width) / width,
                             static_cast<float>(canvas.height) / height);
  }
  return geometry;
}

void draw_scene(Canvas& canvas, const SceneSettings& scene, std::string_view speaker,
                const ViewState& view, const ViewGeometry& geometry, ImageCache& images,
                Diagnostics& diagnostics) {
  images.begin_frame(canvas);
  canvas.clear(scene.color(ColorSlot{ColorArea::background}, speaker));

  const float zoom = view.zoom;
  const float unit = geometry.unit;
  const float view_width = geometry.width * unit;  // W0, H0: the view in pixels
  const float view_height = geometry.height * unit;
  const float view_aspect = geometry.width / geometry.height;
  // An empty view has unit 0, so no objects are drawn and view_aspect goes unused; background and
  // foreground are still painted.
  const std::size_t objects = unit > 0 ? scene.object_count() : 0;
  for (std::size_t o = 0; o < objects; ++o) {
    const ObjectState object = scene.object_state(static_cast<ObjectIndex>(o), speaker);
    if (!object.image) continue;
    const GroupIndex group = *object.image;
    if (static_cast<std::size_t>(group) >= scene.group_count()) continue;
    Position anchor;
    if (object.anchor) {
      anchor = scene.anchor_position(group, *object.anchor, speaker).value_or(Position{});
    }
    const float scale = object.scale * scene.group_scale(group, speaker);
    for (std::size_t v = 0; v < scene.variant_count(group); ++v) {
      const auto path = scene.variant_path(group, static_cast<VariantIndex>(v), speaker);
      if (!path) continue;
      const auto image = images.load(canvas, *path, diagnostics);
      if (!image || image->width <= 0 || image->height <= 0) continue;
      const float aspect = static_cast<float>(image->width) / static_cast<float>(image->height);
      // The image fills the view in one direction and keeps its shape. In a 1920 x 1080 view a
      // 2000 x 1000 image becomes 1920 x 960, and a square one 1080 x 1080.
      const float fit_width = aspect > view_aspect ? view_width : view_height * aspect;
      const float fit_height = aspect > view_aspect ? view_width / aspect : view_height;
      const float w = fit_width * zoom * scale;
      const float h = fit_height * zoom * scale;
      const float left =
          (object.hor - view.hor) * zoom * unit - anchor.x * view_width * scale / 2 - w / 2;
      const float top =
          (object.ver - view.ver) * zoom * unit - anchor.y * view_height * scale / 2 - h / 2;
      canvas.fill_image_rect(image->id, Rect{left, top, w, h}, 1);
    }
  }

  const Color foreground = scene.color(ColorSlot{ColorArea::foreground}, speaker);
  if (foreground.a() > 0) {
    const PixelSize size = canvas.size();
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    canvas.fill_rect(Rect{-width / 2, -height / 2, width, height}, foreground);
  }
}

void update_view(ViewState& view, const SceneSettings& scene, std::string_view speaker, float dt) {
  const float half_life = scene.timing(Timing::view, speaker);
  // Steps add up the same at any frame rate: two steps of one half-life each leave 0.5 * 0.5 =
  // 0.25 of the distance, just as one step of two half-lives does.
  const float k = half_life > 0 ? 1 - std::exp2(-dt / half_life) : 1;
  const ViewLayout target = scene.view(speaker);
  // Within a ten-thousandth of its target (a tenth of a pixel at the widest zoom of a 1920-pixel
  // window) a value is there: a float gliding towards 0 would otherwise take a hundred and more
  // half-lives of steps no one sees to reach it, and the screen would never be still.
  constexpr float kThere = 1e-4f;
  const auto glide = [k](float& value, float to) {
    value += k * (to - value);
    // Checked after the step, so a distance of 1 is closed at about 14 half-lives, where 2^-14 is
    // some 0.00006.
    if (std::fabs(to - value) < kThere) value = to;
  };
  glide(view.hor, target.hor);
  glide(view.ver, target.ver);
  glide(view.zoom, target.zoom);
}

}  // namespace quillon
