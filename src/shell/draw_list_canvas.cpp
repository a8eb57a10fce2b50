/*
 * Turns drawing calls into quads of four vertices, collected in one DrawList that begin_frame
 * resets for each frame. Rectangles and lines become shape quads whose vertices carry the shape's
 * half sizes; images and glyphs become quads with texture coordinates. Each drawing method adds
 * origin_ as it records, so a later set_origin does not move quads already in the list. Text is
 * shaped, cut to what can show, aligned, and then recorded as one quad per visible glyph.
 */
#include "shell/draw_list_canvas.hpp"

#include <algorithm>
#include <cmath>

namespace quillon {
namespace {

// Shapes reach this far past their edge so that the distance shading can fade them out.
constexpr float kAntialiasMargin = 1;

// One NaN or infinity rejects the whole list. Callers test this first because NaN makes
// comparisons false and would slip past checks such as width == 0.
bool finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The corner moves before the sign flips: x 10 with width -4 becomes x 6 with width 4. In the
// other order x would end at 14.
Rect normalised(Rect r) {
  if (r.width < 0) r.x += r.width, r.width = -r.width;
  if (r.height < 0) r.y += r.height, r.height = -r.height;
  return r;
}

// Value-initialised, so fields that a caller leaves alone, such as the radius of a line, hold a
// defined value.
Vertex vertex(float x, float y, float u, float v, Color color, VertexMode mode) {
  Vertex out{};
  out.x = x, out.y = y, out.u = u, out.v = v;
  out.color = color.abgr;
  out.mode = mode;
  return out;
}

}  // namespace

// y grows downwards and the descender counts as negative below the baseline. With ascender 12 and
// descender -4, a y of 100 becomes 112 for top, 104 for middle and 96 for bottom. An advance of 60
// at x 100 starts at 70 when centred and at 40 when right-aligned.
Point aligned_baseline(Point at, TextAlign align, float advance, const FontMetrics& metrics) {
  switch (align.horizontal) {
    case HorizontalAlign::left:
      break;
    case HorizontalAlign::center:
      at.x -= advance / 2;
      break;
    case HorizontalAlign::right:
      at.x -= advance;
      break;
  }
  switch (align.vertical) {
    case VerticalAlign::baseline:
      break;
    case VerticalAlign::middle:
      at.y += (metrics.ascender + metrics.descender) / 2;
      break;
    case VerticalAlign::top:
      at.y += metrics.ascender;
      break;
    case VerticalAlign::bottom:
      at.y += metrics.descender;
      break;
  }
  return at;
}

DrawListCanvas::DrawListCanvas(FontEngine& fonts, GlyphAtlas& atlas, ImageStore& images)
    : fonts_(fonts), atlas_(atlas), images_(images) {}

void DrawListCanvas::begin_frame(PixelSize size) {
  atlas_.begin_frame(fonts_);
  // The generation is read after the atlas has begun its frame; read earlier, it would miss a
  // change made there.
  list_.reset(size, atlas_.generation());
  origin_ = {};
}

void DrawListCanvas::clear(Color color) {
  // Everything drawn so far is covered, so it need not be drawn at all.
  list_.vertices.clear();
  // Indices and commands refer to the vertices just dropped, so the three go together. The origin
  // and the surface size stay.
  list_.indices.clear();
  list_.commands.clear();
  list_.clear_color = color;
}

void DrawListCanvas::fill_rect(Rect rect, Color color) {
  rounded_rect(rect, 0, -1, color);
}

void DrawListCanvas::fill_rounded_rect(Rect rect, float radius, Color color) {
  rounded_rect(rect, radius, -1, color);
}

void DrawListCanvas::stroke_rounded_rect(Rect rect, float radius, float line_width, Color color) {
  // Written as a negation so that NaN returns too. A negative width must not get through, since
  // rounded_rect takes a negative half width as a fill.
  if (!(line_width > 0)) return;
  rounded_rect(rect, radius, line_width / 2, color);
}

// Draws fills and strokes alike: a negative stroke_half_width means filled, otherwise the stroke
// lies centred on the edge. A 100 by 40 rectangle with a line width of 2 has half sizes 50 and 20
// and a quad reaching 52 and 22 from its centre.
void DrawListCanvas::rounded_rect(Rect rect, float radius, float stroke_half_width, Color color) {
  if (color.a() == 0 ||
      !finite({rect.x, rect.y, rect.width, rect.height, radius, stroke_half_width})) {
    return;
  }
  // Has to come before the clamp below, whose upper bound must not be negative.
  rect = normalised(rect);
  const bool filled = stroke_half_width < 0;
  // Only fills vanish when flat; the stroke of a rectangle without height still shows as a line.
  if (filled && (rect.width == 0 || rect.height == 0)) return;
  const float half_width = rect.width / 2;
  const float half_height = rect.height / 2;
  // A radius of 30 on a 100 by 40 rectangle becomes 20, half the shorter side.
  radius = std::clamp(radius, 0.0f, std::min(half_width, half_height));
  const float cx = origin_.x + rect.x + half_width;
  const float cy = origin_.y + rect.y + half_height;
  // The fill marker -1 counts as 0 here; added as it is, it would cancel the antialiasing margin.
  const float reach_x = half_width + std::max(stroke_half_width, 0.0f) + kAntialiasMargin;
  const float reach_y = half_height + std::max(stroke_half_width, 0.0f) + kAntialiasMargin;
  Vertex corners[4];
  const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const float u = signs[i][0] * reach_x;
    const float v = signs[i][1] * reach_y;
    corners[i] = vertex(cx + u, cy + v, u, v, color, VertexMode::shape);
    corners[i].half_width = half_width;
    corners[i].half_height = half_height;
    corners[i].radius = radius;
    corners[i].stroke = stroke_half_width;
  }
  list_.add_quad(corners, 0);
}

void DrawListCanvas::line(Point from, Point to, float line_width, Color color) {
  if (color.a() == 0 || !(line_width > 0) || !finite({from.x, from.y, to.x, to.y, line_width})) {
    return;
  }
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float length = std::hypot(dx, dy);
  // Without a length there is no direction, and the divisions below would give NaN.
  if (length == 0) return;
  // A line is a rectangle in its own frame: u along it, v across it.
  const float ax = dx / length, ay = dy / length;
  // The direction turned by a quarter. From (0, 0) to (30, 40) the length is 50, the direction
  // (0.6, 0.8) and the normal (-0.8, 0.6).
  const float nx = -ay, ny = ax;
  const float half_length = length / 2, half_width = line_width / 2;
  const float cx = origin_.x + from.x + dx / 2, cy = origin_.y + from.y + dy / 2;
  const float reach_u = half_length + kAntialiasMargin, reach_v = half_width + kAntialiasMargin;
  Vertex corners[4];
  const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const float u = signs[i][0] * reach_u, v = signs[i][1] * reach_v;
    corners[i] = vertex(cx + ax * u + nx * v, cy + ay * u + ny * v, u, v, color, VertexMode::shape);
    // The shape's width runs along u, so it takes the line's length, and its height takes the
    // thickness. The stroke of -1 makes it a filled rectangle.
    corners[i].half_width = half_length;
    corners[i].half_height = half_width;
    corners[i].stroke = -1;
  }
  list_.add_quad(corners, 0);
}

void DrawListCanvas::fill_image_rect(ImageId image, Rect rect, float opacity) {
  const auto index = static_cast<std::size_t>(image);
  if (!images_.holds(image) || !finite({rect.x, rect.y, rect.width, rect.height}) ||
      !(opacity > 0)) {
    return;
  }
  // Capped before scaling, since a value over 255 would wrap in eight bits. An opacity of 0.5
  // gives 128.
  const auto alpha = static_cast<std::uint8_t>(std::lround(std::min(opacity, 1.0f) * 255));
  const Color tint = Color::from_rgba(255, 255, 255, alpha);
  const float x0 = origin_.x + rect.x, y0 = origin_.y + rect.y;
  const float x1 = x0 + rect.width, y1 = y0 + rect.height;
  Vertex corners[4] = {
      vertex(x0, y0, 0, 0, tint, VertexMode::image), vertex(x1, y0, 1, 0, tint, VertexMode::image),
      vertex(x1, y1, 1, 1, tint, VertexMode::image), vertex(x0, y1, 0, 1, tint, VertexMode::image)};
  // Shapes and glyphs pass 0, so image indices are shifted by one: image 0 is recorded as 1.
  list_.add_quad(corners, static_cast<std::uint32_t>(index) + 1);
}

std::expected<LoadedImage, std::string> DrawListCanvas::load_image(const std::string& path,
                                                                   ImageRoom& room) {
  return images_.load(path, room);
}

void DrawListCanvas::release_image(ImageId image) {
  images_.release(image);
}

std::optional<Picture> DrawListCanvas::snapshot(PixelSize size) {
  if (readback_ == nullptr) return std::nullopt;
  // Reads the list as recorded so far at the full surface size; shrinking to the requested size
  // comes afterwards.
  const std::vector<std::uint8_t> pixels = readback_->read_back(list_);
  Picture picture = shrink_picture(pixels, list_.size, size);
  if (picture.rgba.empty()) return std::nullopt;
  return picture;
}

float DrawListCanvas::text(Point at, std::string_view text, const TextStyle& style) {
  if (!finite({at.x, at.y, style.size})) return 0;
  // A line wider than the surface cannot show whole, and shaping megabytes of it every frame
  // for nothing would cost seconds and gigabytes: only a start of the text that fills the
  // surface's width is shaped (a window that grows until it does, or holds the whole text),
  // and that start is what the alignment places.
  const float limit = static_cast<float>(list_.size.width) + 2 * style.size;
  ShapedText shaped;
  // The window counts bytes: 1024, 4096, 16384 and so on. Each round shapes again from the start
  // of the text, so the advance covers the whole prefix.
  for (std::size_t window = 1024;; window *= 4) {
    std::size_t end = std::min(text.size(), window);
    // UTF-8 continuation bytes have the form 10xxxxxx. If a three-byte character begins at 1022,
    // an end of 1024 steps back to 1022.
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      --end;  // a whole character
    }
    shaped = fonts_.shape(style.font, style.size, text.substr(0, end));
    if (end == text.size() || shaped.advance > limit) break;
  }
  if (shaped.advance > limit) {
    // The start is cut where it passes the limit, so that is what the alignment centres.
    const auto past = std::find_if(shaped.glyphs.begin(), shaped.glyphs.end(),
                                   [&](const PlacedGlyph& placed) { return placed.x > limit; });
    // When only the last glyph crosses the limit, none starts beyond it, and all glyphs and the
    // full advance stay.
    if (past != shaped.glyphs.end()) {
      // Read before the erase, which invalidates the iterator. On a surface 800 wide with size 20
      // the limit is 840, and a first glyph past it at 846 makes the advance 846.
      shaped.advance = past->x;
      shaped.glyphs.erase(past, shaped.glyphs.end());
    }
  }
  // Transparent text is still measured, so callers get its advance without anything being
  // recorded.
  if (style.color.a() == 0 || shaped.glyphs.empty()) return shaped.advance;
  const FontMetrics metrics = fonts_.metrics(style.font, style.size);
  const Point start = aligned_baseline(at, style.align, shaped.advance, metrics);
  const float pen_x = origin_.x + start.x;
  const float baseline = std::round(origin_.y + start.y);
  // A line entirely above or below the surface shows nothing.
  if (baseline + style.size * 2 < 0 ||
      baseline - style.size * 2 > static_cast<float>(list_.size.height)) {
    return shaped.advance;
  }
  for (const PlacedGlyph& placed : shaped.glyphs) {
    // Glyphs outside the surface are not drawn (a glyph reaches at most about its size past
    // its pen position).
    const float pen = pen_x + placed.x;
    // A glyph left of the surface is skipped because later ones may be visible; one beyond the
    // right edge ends the loop, as those after it are taken to lie further right.
    if (pen + 2 * style.size < 0) continue;
    if (pen - 2 * style.size > static_cast<float>(list_.size.width)) break;
    const auto glyph = atlas_.glyph(fonts_, style.font, placed.glyph, style.size);
    if (!glyph || glyph->width == 0) continue;
    // Whole pixels keep the atlas's texels sharp.
    const float x0 = std::round(pen) + glyph->left;
    const float y0 = baseline + std::round(placed.y) - glyph->top;
    const float x1 = x0 + static_cast<float>(glyph->width) * glyph->scale;
    const float y1 = y0 + static_cast<float>(glyph->height) * glyph->scale;
    // Texture coordinates count atlas texels and leave out the scale, which only enlarges the
    // quad: 10 texels at scale 2 cover 20 pixels.
    const auto u0 = static_cast<float>(glyph->x), v0 = static_cast<float>(glyph->y);
    const float u1 = u0 + static_cast<float>(glyph->width);
    const float v1 = v0 + static_cast<float>(glyph->height);
    Vertex corners[4] = {vertex(x0, y0, u0, v0, style.color, VertexMode::glyph),
                         vertex(x1, y0, u1, v0, style.color, VertexMode::glyph),
                         vertex(x1, y1, u1, v1, style.color, VertexMode::glyph),
                         vertex(x0, y1, u0, v1, style.color, VertexMode::glyph)};
    list_.add_quad(corners, 0);
  }
  return shaped.advance;
}

}  // namespace quillon
