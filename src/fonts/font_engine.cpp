/*
 * Measures, wraps, positions and rasterizes text with the font held in a slot. HarfBuzz shapes a
 * text once in font units and the result is cached in the slot's face; measuring, breaking and
 * shaping then scale that run to the requested size. ICU supplies the places where a line may end,
 * and FreeType loads the fonts and draws glyph bitmaps. The shaping buffer, the break iterator and
 * the caches are shared by the calls on one engine, so those calls must not overlap.
 */
#include "fonts/font_engine.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "fonts/embedded_fonts.hpp"
#include "util/files.hpp"
#include "util/string_map.hpp"
#include "util/unicode.hpp"

namespace quillon {
namespace {

// FreeType is built without its own error strings, so the table comes from its error list.
struct FreeTypeErrorText {
  int code;
  const char* text;
};
#undef FTERRORS_H_
// These macros turn the FreeType error list into table rows. Undefining the include guard above
// lets the header expand a second time, with these definitions in force.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
  { 0, nullptr }          \
  }                       \
  ;
constexpr FreeTypeErrorText kFreeTypeErrors[] =
#include FT_ERRORS_H

    std::string freetype_error_text(FT_Error error) {
  for (const auto& entry : kFreeTypeErrors) {
    // The closing row has code 0 and a null text, so the text is tested before it can be returned.
    if (entry.text != nullptr && entry.code == error) return entry.text;
  }
  return "FreeType error " + std::to_string(error);
}

using LineBreak = BreakOpportunity;

// A text shaped once in font units; shaping without hinting is independent of the size, so
// every size scales the same run.
struct ShapedRun {
  struct Glyph {
    std::uint32_t id;
    std::int32_t advance;
    std::int32_t x_offset;
    std::int32_t y_offset;
    // Byte offset in the UTF-8 text of the character or cluster this glyph came from.
    std::uint32_t cluster;
  };
  std::vector<Glyph> glyphs;
  std::int64_t advance = 0;
  // Filled on the first break_text: advance of the first k bytes at index k, and the break
  // opportunities after position 0 in increasing order.
  std::vector<std::int64_t> prefix_advance;
  std::vector<LineBreak> breaks;
  bool breaks_ready = false;
};

// Shaped runs per slot are dropped wholesale past this many texts, which bounds memory while
// keeping every text of a typical screen cached from frame to frame.
constexpr std::size_t kMaxCachedRuns = 4096;

// One loaded font with its FreeType and HarfBuzz handles and its cached runs. Both handles read
// the font bytes in place, so those bytes must outlive them.
struct Face {
  // Empty when the bytes belong to the caller.
  std::vector<unsigned char> owned;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  float units_per_em = 1;
  // Size last set on ft by rasterize, in 1/64 pixel; 0 before the first.
  FT_F26Dot6 char_size = 0;
  StringMap<ShapedRun> runs;

  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  // The body runs before the members are destroyed, so `owned` still exists while the handles are
  // released.
  ~Face() {
    if (hb != nullptr) hb_font_destroy(hb);
    if (ft != nullptr) FT_Done_Face(ft);
  }
};

bool ends_in_white_space(std::string_view text, std::size_t end, std::size_t* start_out) {
  if (end == 0) return false;
  // Steps back over continuation bytes to the lead byte. For a three-byte character ending at 4,
  // start goes from 3 to 1.
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const auto [c, length] = decode_utf8(text, start);
  // The decoded character must end exactly at `end`; a malformed tail does not count as white
  // space.
  if (start + length != end || !is_white_space(c)) return false;
  *start_out = start;
  return true;
}

// `end` moved back over white space, but not below `floor`.
std::size_t without_trailing_white_space(std::string_view text, std::size_t end,
                                         std::size_t floor = 0) {
  // Written whenever the test succeeds, so it is set before it is read. With "ab  " and end 4 the
  // result is 2, or 3 if floor is 3.
  std::size_t start;
  while (end > floor && ends_in_white_space(text, end, &start)) end = std::max(start, floor);
  return end;
}

// A width that holds a line exactly must not lose it to rounding.
constexpr float kWidthTolerance = 1e-3f;

}  // namespace

struct FontEngine::Impl {
  FT_Library library = nullptr;
  std::array<std::unique_ptr<Face>, kFontSlotCount> faces;
  hb_buffer_t* buffer = nullptr;
  std::unique_ptr<icu::BreakIterator> line_breaks;
  std::uint32_t generation = 0;

  ~Impl() {
    // Faces go before the library, because FT_Done_FreeType would free their handles and ~Face
    // would then release them again.
    for (auto& face : faces) face.reset();
    if (buffer != nullptr) hb_buffer_destroy(buffer);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  // Loads a font into a slot. With `owned` empty, `data` is used in place and must outlive the
  // face; otherwise `data` is ignored.
  std::expected<void, std::string> add(FontSlot slot, const unsigned char* data, std::size_t size,
                                       std::vector<unsigned char> owned) {
    auto face = std::make_unique<Face>();
    face->owned = std::move(owned);
    // Taken after the move, so it points into the vector the face now holds.
    if (!face->owned.empty()) data = face->owned.data();
    const FT_Error error =
        FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face->ft);
    if (error != 0) {
      // Keeps ~Face from releasing a face that was never opened.
      face->ft = nullptr;
      return std::unexpected(freetype_error_text(error));
    }
    // units_per_EM becomes a divisor in the scaling later on, so zero is refused here.
    if (!FT_IS_SCALABLE(face->ft) || face->ft->units_per_EM == 0) {
      return std::unexpected(std::string("not a scalable font"));
    }
    hb_blob_t* blob =
        hb_blob_create(reinterpret_cast<const char*>(data), static_cast<unsigned>(size),
                       HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    face->hb = hb_font_create(hb_face);
    // The font holds a reference to the face, and the face to the blob, so the local references
    // can be dropped.
    hb_face_destroy(hb_face);
    hb_blob_destroy(blob);
    face->units_per_em = static_cast<float>(face->ft->units_per_EM);
    // A scale equal to the em size makes HarfBuzz report positions in font units.
    hb_font_set_scale(face->hb, face->ft->units_per_EM, face->ft->units_per_EM);
    // Reached on success only: a failed load leaves the slot's former font in place. Replacing a
    // face also drops its cached runs.
    faces[slot_index(slot)] = std::move(face);
    ++generation;
    return {};
  }

  // Returns the cached run for a text, shaping it first if needed. The reference points into the
  // cache, and a later call with a new text may clear that, so finish with one run before asking
  // for another.
  ShapedRun& run(Face& face, std::string_view text) {
    if (auto found = face.runs.find(text); found != face.runs.end()) return found->second;
    if (face.runs.size() >= kMaxCachedRuns) face.runs.clear();
    ShapedRun run;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    // Script, direction and language are derived from the text itself.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    run.glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      // After shaping, `codepoint` holds a glyph index, no longer a character.
      run.glyphs.push_back({infos[i].codepoint, positions[i].x_advance, positions[i].x_offset,
                            positions[i].y_offset, infos[i].cluster});
      run.advance += positions[i].x_advance;
    }
    return face.runs.emplace(std::string(text), std::move(run)).first->second;
  }

  // Fills in the break data on first need, so texts that are merely measured or drawn skip this
  // work. `text` must be the one the run was shaped from.
  void prepare_breaks(ShapedRun& run, std::string_view text) {
    if (run.breaks_ready) return;
    run.breaks_ready = true;
    run.breaks = find_breaks(text);
    std::vector<std::int64_t> per_byte(text.size() + 1, 0);
    // Advances are summed by cluster, so glyph order does not matter, as in right-to-left text. A
    // ligature of two bytes with advance 900 gives per_byte {900, 0, 0} and prefix_advance {0,
    // 900, 900}.
    for (const auto& glyph : run.glyphs) {
      if (glyph.cluster < per_byte.size()) per_byte[glyph.cluster] += glyph.advance;
    }
    run.prefix_advance.assign(text.size() + 1, 0);
    for (std::size_t k = 0; k < text.size(); ++k) {
      run.prefix_advance[k + 1] = run.prefix_advance[k] + per_byte[k];
    }
  }

  std::vector<LineBreak> find_breaks(std::string_view text) {
    std::vector<LineBreak> breaks;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
      // If the text cannot be opened, the whole of it counts as one piece with an optional break
      // at its end.
      breaks.push_back({text.size(), false});
      return breaks;
    }
    line_breaks->setText(utext, status);
    // Positions are byte offsets, since the UText wraps UTF-8. The first next() already moves past
    // 0, so the start is not listed.
    for (int32_t position = line_breaks->next(); position != icu::BreakIterator::DONE;
         position = line_breaks->next()) {
      const int32_t rule = line_breaks->getRuleStatus();
      breaks.push_back({static_cast<std::size_t>(position),
                        rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT});
    }
    // The iterator keeps no reference to the text once it is given an empty one.
    UText* empty = utext_openUTF8(nullptr, "", 0, &status);
    line_breaks->setText(empty, status);
    utext_close(utext);
    utext_close(empty);
    return breaks;
  }

  Face* face(FontSlot slot) const { return faces[slot_index(slot)].get(); }
};

// These members are defined here because unique_ptr needs the complete Impl to destroy it.
FontEngine::FontEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontEngine::FontEngine(FontEngine&&) noexcept = default;
FontEngine& FontEngine::operator=(FontEngine&&) noexcept = default;
FontEngine::~FontEngine() = default;

std::expected<FontEngine, std::string> FontEngine::create() {
  auto impl = std::make_unique<Impl>();
  if (const FT_Error error = FT_Init_FreeType(&impl->library); error != 0) {
    // ~Impl must not shut down a library that failed to start. On the later failures it releases
    // whatever was created by then.
    impl->library = nullptr;
    return std::unexpected(freetype_error_text(error));
  }
  impl->buffer = hb_buffer_create();
  if (!hb_buffer_allocation_successful(impl->buffer)) {
    return std::unexpected(std::string("cannot allocate a shaping buffer"));
  }
  UErrorCode status = U_ZERO_ERROR;
  impl->line_breaks.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || impl->line_breaks == nullptr) {
    return std::unexpected(std::string("cannot create the line breaker: ") + u_errorName(status));
  }
  return FontEngine(std::move(impl));
}

std::expected<FontEngine, std::string> FontEngine::with_builtin_fonts() {
  auto engine = create();
  if (!engine) return engine;
  if (auto added = engine->add_builtin_fonts(); !added) {
    return std::unexpected(std::string(added.error().file) + ": " + added.error().text);
  }
  return engine;
}

// Stops at the first font that fails; slots filled before it keep their new fonts.
std::expected<void, BuiltinFontError> FontEngine::add_builtin_fonts() {
  for (FontSlot slot : kFontSlots) {
    const auto& font = embedded_fonts()[slot_index(slot)];
    // Picks the overload that does not copy, which suits bytes that stay in the binary.
    if (auto added = add_font(slot, font.bytes); !added) {
      return std::unexpected(BuiltinFontError{font.file, std::move(added).error()});
    }
  }
  return {};
}

std::expected<void, std::string> FontEngine::add_font_file(FontSlot slot, const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return std::unexpected(std::move(bytes).error().text);
  return add_font(slot, std::vector<unsigned char>(bytes->begin(), bytes->end()));
}

// The caller keeps ownership, and the bytes must stay in place as long as the slot uses them.
std::expected<void, std::string> FontEngine::add_font(FontSlot slot,
                                                      std::span<const unsigned char> bytes) {
  return impl_->add(slot, bytes.data(), bytes.size(), {});
}

std::expected<void, std::string> FontEngine::add_font(FontSlot slot,
                                                      std::vector<unsigned char> bytes) {
  // An empty vector would make add() fall back to `data`, which is null on this path.
  if (bytes.empty()) return std::unexpected(freetype_error_text(FT_Err_Unknown_File_Format));
  // Read before the move, since the order in which arguments are evaluated is not fixed.
  const std::size_t size = bytes.size();
  return impl_->add(slot, nullptr, size, std::move(bytes));
}

bool FontEngine::has_font(FontSlot slot) const {
  return impl_->face(slot) != nullptr;
}

std::uint32_t FontEngine::generation() const {
  return impl_->generation;
}

float FontEngine::measure(FontSlot slot, float size, std::string_view text) {
  Face* face = impl_->face(slot);
  // Written as !(size > 0) so that NaN is refused along with zero and negatives.
  if (face == nullptr || text.empty() || !(size > 0)) return 0;
  // An advance of 1200 units at size 16 with 2048 units per em gives 9.375.
  return static_cast<float>(impl_->run(*face, text).advance) * size / face->units_per_em;
}

// Returns how many bytes fit on the first line, or 0 if not even the first piece does. For "ab cd"
// with room for "ab" alone, the breaks are 3 and 5 and the result is 3: the space belongs to the
// line but is not measured. Without a usable font or size, the whole text counts as fitting.
std::size_t FontEngine::break_text(FontSlot slot, float size, std::string_view text, float width) {
  Face* face = impl_->face(slot);
  if (face == nullptr || text.empty() || !(size > 0)) return text.size();
  ShapedRun& run = impl_->run(*face, text);
  impl_->prepare_breaks(run, text);
  const float scale = size / face->units_per_em;
  std::size_t fitting = 0;
  for (const LineBreak& line_break : run.breaks) {
    const std::size_t end = without_trailing_white_space(text, line_break.position);
    if (static_cast<float>(run.prefix_advance[end]) * scale > width + kWidthTolerance) break;
    fitting = line_break.position;
    if (line_break.mandatory) break;
  }
  return fitting;
}

std::vector<LineRange> FontEngine::break_lines(FontSlot slot, float size, std::string_view text,
                                               float width) {
  std::vector<LineRange> lines;
  if (text.empty()) return lines;
  Face* face = impl_->face(slot);
  if (face == nullptr || !(size > 0)) {
    lines.push_back({0, text.size(), 0});
    return lines;
  }
  ShapedRun& run = impl_->run(*face, text);
  impl_->prepare_breaks(run, text);
  const float scale = size / face->units_per_em;
  // A difference of prefix sums gives the width of a stretch without shaping it again.
  const auto advance = [&](std::size_t first, std::size_t end) {
    return static_cast<float>(run.prefix_advance[end] - run.prefix_advance[first]) * scale;
  };
  // The same walk as break_text's, resumed at every line start instead of started anew: the
  // breaks come in increasing order, and the one a line stopped at is the next line's first.
  std::size_t next_break = 0;
  std::size_t first = 0;
  while (first < text.size()) {
    std::size_t fitting = first;
    for (; next_break < run.breaks.size(); ++next_break) {
      const LineBreak& line_break = run.breaks[next_break];
      // The floor keeps a line of nothing but white space at width 0; trimming past its start
      // would make the width negative.
      const std::size_t end = without_trailing_white_space(text, line_break.position, first);
      // Leaves next_break where it is, so the next line tries this break first. If "ab cd ef" has
      // room for five characters, break 8 fails, the line ends at 6, and the next one resumes at
      // 8.
      if (advance(first, end) > width + kWidthTolerance) break;
      fitting = line_break.position;
      if (line_break.mandatory) {
        // The break statement skips the loop's own increment. Without this step the next line
        // would meet the same mandatory break at its start, gain nothing and end the walk early.
        ++next_break;
        break;
      }
    }
    // The lines returned then stop at `first`, and the rest of the text is in none of them.
    if (fitting == first) break;  // not even the first piece fits
    lines.push_back(
        {first, fitting, advance(first, without_trailing_white_space(text, fitting, first))});
    first = fitting;
  }
  return lines;
}

// Depends on the text alone, so it works with no font loaded.
std::vector<BreakOpportunity> FontEngine::break_opportunities(std::string_view text) {
  return impl_->find_breaks(text);
}

FontMetrics FontEngine::metrics(FontSlot slot, float size) const {
  Face* face = impl_->face(slot);
  if (face == nullptr) return {};
  const float scale = size / face->units_per_em;
  // These face fields are in font units, so the size rasterize last set does not affect them.
  return {static_cast<float>(face->ft->ascender) * scale,
          static_cast<float>(face->ft->descender) * scale,
          static_cast<float>(face->ft->height) * scale};
}

ShapedText FontEngine::shape(FontSlot slot, float size, std::string_view text) {
  ShapedText shaped;
  Face* face = impl_->face(slot);
  if (face == nullptr || text.empty() || !(size > 0)) return shaped;
  const ShapedRun& run = impl_->run(*face, text);
  const float scale = size / face->units_per_em;
  shaped.glyphs.reserve(run.glyphs.size());
  // The pen adds up whole font units and is scaled per glyph, so rounding does not build up along
  // the line.
  std::int64_t pen = 0;
  for (const auto& glyph : run.glyphs) {
    shaped.glyphs.push_back({glyph.id, static_cast<float>(pen + glyph.x_offset) * scale,
                             -static_cast<float>(glyph.y_offset) * scale});
    pen += glyph.advance;
  }
  shaped.advance = static_cast<float>(pen) * scale;
  return shaped;
}

GlyphBitmap FontEngine::rasterize(FontSlot slot, std::uint32_t glyph, float pixel_size) {
  GlyphBitmap bitmap;
  Face* face = impl_->face(slot);
  if (face == nullptr || !(pixel_size > 0)) return bitmap;
  // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 13.5 becomes 864.
  const auto char_size = static_cast<FT_F26Dot6>(std::lround(pixel_size * 64));
  if (char_size != face->char_size) {
    if (FT_Set_Char_Size(face->ft, 0, char_size, 72, 72) != 0) return bitmap;
    face->char_size = char_size;
  }
  // Hints lightly and ignores embedded bitmaps, so the glyph is drawn from its outline.
  if (FT_Load_Glyph(face->ft, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return bitmap;
  FT_GlyphSlot loaded = face->ft->glyph;
  if (FT_Render_Glyph(loaded, FT_RENDER_MODE_NORMAL) != 0) return bitmap;
  // The glyph slot belongs to the face and is overwritten by the next load, so the pixels are
  // copied out below.
  const FT_Bitmap& source = loaded->bitmap;
  bitmap.width = static_cast<int>(source.width);
  bitmap.height = static_cast<int>(source.rows);
  bitmap.left = loaded->bitmap_left;
  bitmap.top = loaded->bitmap_top;
  bitmap.coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
  for (int row = 0; row < bitmap.height; ++row) {
    // Source rows lie `pitch` bytes apart, which may differ from the width; the copy packs them
    // without gaps.
    const unsigned char* from = source.buffer + static_cast<std::ptrdiff_t>(row) * source.pitch;
    std::copy_n(from, bitmap.width, bitmap.coverage.begin() + row * bitmap.width);
  }
  return bitmap;
}

}  // namespace quillon
