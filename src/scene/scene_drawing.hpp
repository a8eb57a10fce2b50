// Drawing the scene: the background, the objects with their image groups' variants placed by
// the fit, zoom, scale and anchor rules, the foreground; the image cache that loads each path
// once; and the smoothed view that follows the View settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas/canvas.hpp"
#include "scene/scene_settings.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// How much the image cache holds at most: this many screens of pictures, where a screen needs
// what the pictures it draws hold and never less than a picture the size of the window; and
// never more than kMaxPictureBytes in all.
inline constexpr std::size_t kScreensOfPicturesKept = 3;
inline constexpr std::size_t kMaxPictureBytes = std::size_t{512} << 20;

// Images by the path text as written in the settings, failures included, so a failing path is
// reported once per run. Owns the image directory the path texts are joined to (an absolute
// path text is used as it is).
//
// The images held are bounded in memory (image_bytes of each, as the canvas holds them): when a
// new one needs room, the least recently drawn are released, and one that comes back is loaded
// again. The images of the frame being drawn are never released for another; a picture that
// finds no room beside them (the frame's pictures would take more than kMaxPictureBytes) is not
// drawn, with one message, and tried again in a later frame.
class ImageCache {
 public:
  explicit ImageCache(std::string image_directory) : directory_(std::move(image_directory)) {}
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;
  ImageCache(ImageCache&&) = default;
  ImageCache& operator=(ImageCache&&) = default;

  // The file a path text names: joined to the image directory.
  std::string file_path(std::string_view path_text) const;

  // Starts a frame on `canvas`: what the frame before drew stays the most recently drawn, and
  // the cache releases what the bound of that frame leaves no room for.
  void begin_frame(Canvas& canvas);

  // The image, drawn in the current frame, or none after "Error loading image {}: {}" (reported
  // the first time only).
  std::optional<LoadedImage> load(Canvas& canvas, std::string_view path_text,
                                  Diagnostics& diagnostics);

  // The image in the file at `path`, taken as it is (not joined to the image directory): the
  // pictures the player makes itself. The file is looked at on every call, and a file that has
  // changed since it was loaded (its modification time or its size) is loaded again. Under the
  // same bound as the path texts' images; a failure is reported as "Error loading image {}: {}"
  // with the path, once for each version of the file.
  std::optional<LoadedImage> load_file(Canvas& canvas, const std::string& path,
                                       Diagnostics& diagnostics);

  // What the images held now hold.
  std::size_t held_bytes() const { return held_bytes_; }

  // Releases every image it holds on the canvas that loaded them; any is loaded again when it is
  // next drawn.
  void release_all(Canvas& canvas);

 private:
  struct Entry {
    enum class State : std::uint8_t { released, held, failed, no_room };
    State state = State::released;
    LoadedImage image{};      // held
    std::size_t bytes = 0;    // held: what it holds; no_room: what it would need
    std::uint64_t drawn = 0;  // the frame that drew it last
    bool reported = false;
    std::list<Entry*>::iterator recency;  // held: its place in recency_
  };
  class Room;
  // What tells one version of a file from the next.
  struct FileStamp {
    std::int64_t modified = 0;  // nanoseconds
    std::uintmax_t size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };
  struct FileEntry {
    Entry entry;
    std::optional<FileStamp> stamp;  // of the version the entry holds or failed on
  };

  // Loads the entry's image from `file` unless it holds it or failed on it; `label` names it
  // in the report.
  std::optional<LoadedImage> load_entry(Canvas& canvas, Entry& entry, const std::string& file,
                                        std::string_view label, Diagnostics& diagnostics);
  // Lets go of what the entry holds or knows, so that it is loaded anew.
  void forget(Canvas& canvas, Entry& entry);

  // The most the images may hold while the current frame's hold `frame_bytes`.
  std::size_t bound(std::size_t frame_bytes, PixelSize window) const;
  // Releases the least recently drawn images, none of the current frame's, until the held
  // images hold at most `bytes`.
  void release_down_to(Canvas& canvas, std::size_t bytes);
  void mark_drawn(Entry& entry);

  std::string directory_;
  std::map<std::string, Entry, std::less<>> images_;
  std::map<std::string, FileEntry, std::less<>> files_;  // by file path, apart from path texts
  std::list<Entry*> recency_;  // the held images, least recently drawn first
  std::uint64_t frame_ = 1;
  std::size_t held_bytes_ = 0;
  std::size_t frame_bytes_ = 0;  // held by the images drawn in the current frame
};

// The smoothed view the player moves towards the View settings.
struct ViewState {
  float hor = 0;
  float ver = 0;
  float zoom = 1;
  friend bool operator==(const ViewState&, const ViewState&) = default;
};

// The view's size in view units and the pixels per unit (min of the two ratios).
struct ViewGeometry {
  float width = 16;
  float height = 9;
  float unit = 1;
};

// The geometry of a view of width x height units on a canvas: unit is the smaller of the two
// pixel ratios (0 for an empty view), so the view fits and stays centred.
ViewGeometry view_geometry(float width, float height, PixelSize canvas);

// The image path texts draw_scene would load for the speaker, each once, in drawing order: what
// a frame of this scene needs before it can be drawn.
std::vector<std::string> scene_image_paths(const SceneSettings& scene, std::string_view speaker);

// Background, objects, foreground for the speaker (empty: none). The canvas origin is the
// window centre.
void draw_scene(Canvas& canvas, const SceneSettings& scene, std::string_view speaker,
                const ViewState& view, const ViewGeometry& geometry, ImageCache& images,
                Diagnostics& diagnostics);

// Moves the view towards the View settings for the speaker: by k = 1 - 2^(-dt / T) of the
// distance with T the view timing (k = 1 when T is not above 0).
void update_view(ViewState& view, const SceneSettings& scene, std::string_view speaker, float dt);

}  // namespace quillon
