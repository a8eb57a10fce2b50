// Cost of recording one reading frame at 1280x720: update_view, the scene with two window-
// sized image layers, and the default dialog box with four wrapped lines of markup while the
// last of them is revealed. Text layout is redone every frame, so this is the per-frame price
// of the reading screen before rendering.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <string_view>

#include "canvas/recording_canvas.hpp"
#include "layout/layout_drawing.hpp"
#include "scene/scene_drawing.hpp"

namespace quillon {
namespace {

SceneSettings reading_scene() {
  SceneSettings scene;
  const auto set = [&](SettingTarget target, SettingData value) {
    scene.apply(SettingChange{SettingKey{std::move(target), std::nullopt}, std::move(value)},
                SettingLevel::dialog);
  };
  for (std::uint32_t i = 0; i < 2; ++i) {
    const auto group = static_cast<GroupIndex>(i);
    const auto object = static_cast<ObjectIndex>(i);
    set(ImageKey{group, VariantIndex{}}, SettingData{"layer" + std::to_string(i) + ".png"});
    set(ObjectImageKey{object}, SettingData{std::optional<GroupIndex>(group)});
  }
  return scene;
}

void BM_RecordReadingFrame(benchmark::State& state) {
  auto created = RecordingCanvas::create({1280, 720});
  if (!created) {
    state.SkipWithError(created.error().c_str());
    return;
  }
  RecordingCanvas& canvas = *created;
  canvas.add_image("images/layer0.png", 1920, 1080);
  canvas.add_image("images/layer1.png", 1920, 1080);
  const SceneSettings scene = reading_scene();
  ImageCache images("images");
  CollectedDiagnostics diagnostics;
  const std::string_view lines[] = {
      "The lantern swung in the wind while the ferryman counted the *coins* twice, as if the "
      "river itself might /cheat/ him.",
      "\"Across, then,\" he said at last, and pushed off into the `grey` water.",
      "Nobody spoke until the _far bank_ rose out of the ~fog~ mist."};
  const ViewGeometry geometry = view_geometry(16, 9, canvas.size());
  ViewState view;
  const LayoutBox box = scene.layout_box(LayoutBoxName::main, "Ann");
  const ColorSet colors = scene.color_set(ColorArea::dialog, ColorState::normal, "Ann");
  std::size_t calls = 0;
  for (auto _ : state) {
    canvas.take_calls();
    update_view(view, scene, "Ann", 1.0f / 60);
    canvas.set_origin({640, 360});
    draw_scene(canvas, scene, "Ann", view, geometry, images, diagnostics);
    draw_default_box(canvas, box, colors, geometry.unit,
                     BoxText{.lines = lines,
                             .reveal = RevealPosition{.line = 2, .shown = 30},
                             .name = scene.shown_name("Ann")});
    calls = canvas.calls().size();
    benchmark::DoNotOptimize(canvas.calls().data());
  }
  state.counters["draw_calls"] = static_cast<double>(calls);
  std::set<float> baselines;
  for (const DrawCall& call : canvas.calls()) {
    if (const auto* text = std::get_if<recorded::Text>(&call)) baselines.insert(text->at.y);
  }
  state.counters["text_rows"] = static_cast<double>(baselines.size());  // with the name
}
BENCHMARK(BM_RecordReadingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillon
