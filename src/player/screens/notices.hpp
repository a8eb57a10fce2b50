// Notices: short lines at the top of the view that tell the reader what just happened where
// nothing else shows it ("Saved to Quick Save", a failed load's message). Each stays for
// kNoticeSeconds of the player's clock and fades out over the last kNoticeFadeSeconds; notices
// that come while others are shown stack below them. They take no input and are drawn over
// everything, menus included, but never over the dialog box.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "canvas/canvas.hpp"
#include "scene/scene_settings.hpp"

namespace quillon {

inline constexpr double kNoticeSeconds = 2.0;
inline constexpr double kNoticeFadeSeconds = 0.5;
// A burst of notices keeps only the latest this many; older ones make way at once.
inline constexpr std::size_t kMostNotices = 4;

struct Notice {
  std::string text;
  double posted = 0;  // the player's clock when it was posted, seconds
  friend bool operator==(const Notice&, const Notice&) = default;
};

class Notices {
 public:
  // Shows `text` from `now` on, below the notices already shown.
  void post(std::string text, double now);
  // Drops the notices whose time is over at `now`.
  void expire(double now);
  // Oldest first: the order they stack in from the top.
  std::span<const Notice> shown() const { return shown_; }

 private:
  std::vector<Notice> shown_;
};

// How opaque a notice posted at `posted` is at `now`: 1 until its fade begins, then down to 0
// when its time is over.
float notice_opacity(double posted, double now);

// A band of the view the notices keep clear of: the dialog box's top and bottom edges in view
// units from the view's centre, y downwards.
struct KeptClear {
  float top = 0;
  float bottom = 0;
};

// The top edges (view units from the view's centre) of `count` notices, each `height` high,
// stacked from just below the top of a view `view_height` high with a small gap between them.
// A notice that would reach into the kept-clear band goes below it instead; one that would then
// leave the view is not placed (none), nor are those after it.
std::vector<std::optional<float>> notice_tops(std::size_t count, float height, float view_height,
                                              std::optional<KeptClear> kept_clear);

// The shown notices at `now`, each its text in a pill centred on the view's middle, in the
// menu colours and text size (Layout:Menu and Color:menu-default-*), faded by its opacity. The
// canvas origin is the window centre.
void draw_notices(Canvas& canvas, const Notices& notices, double now, const SceneSettings& scene,
                  float unit, float view_height, std::optional<KeptClear> kept_clear);

}  // namespace quillon
