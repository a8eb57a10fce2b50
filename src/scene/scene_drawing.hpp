// Drawing the scene: the background, the objects with their image groups' variants placed by
// the fit, zoom, scale and anchor rules, the foreground; the image cache that loads each path
// once; and the smoothed view that follows the View settings.
#pragma once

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

// Images by the path text as written in the settings, failures included, so every path is
// loaded (and a failing one reported) once per run. Owns the image directory the path texts
// are joined to (an absolute path text is used as it is).
class ImageCache {
 public:
  explicit ImageCache(std::string image_directory) : directory_(std::move(image_directory)) {}

  // The file a path text names: joined to the image directory.
  std::string file_path(std::string_view path_text) const;

  // The image, or none after "Error loading image {}: {}" (reported the first time only).
  std::optional<LoadedImage> load(Canvas& canvas, std::string_view path_text,
                                  Diagnostics& diagnostics);

 private:
  std::string directory_;
  std::map<std::string, std::optional<LoadedImage>, std::less<>> images_;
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
