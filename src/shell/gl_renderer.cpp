/*
 * Draws a frame's vertex and index lists with OpenGL ES, repeating only the parts that differ from
 * the frame before where the store still holds that one. render sizes the store, uploads changed
 * glyph rows and images, chooses the rectangles to redraw, draws them and copies an offscreen
 * target to the window; it does not swap buffers. render_apart draws a snapshot through the same
 * program, buffers and textures, but into a framebuffer of its own. Impl owns the GL objects and
 * the held frame, so the GL context has to be current for drawing and for destruction too.
 */
#include "shell/gl_renderer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

namespace quillon {
namespace {

// What a_local means depends on the mode: for 0 the pixel offset from the box's centre, for 1 a
// texture coordinate from 0 to 1 across the image, otherwise a position in atlas pixels, divided
// by the atlas size in the fragment shader. In mode 0, a_shape holds half the width, half the
// height, the corner radius and half the line width; a negative last value means a filled box.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_shape;
layout(location = 3) in vec4 a_color;
layout(location = 4) in uint a_mode;
uniform vec2 u_surface;
out vec2 v_local;
out vec4 v_shape;
out vec4 v_color;
flat out uint v_mode;
void main() {
  v_local = a_local;
  v_shape = a_shape;
  v_color = a_color;
  v_mode = a_mode;
  gl_Position = vec4(a_position.x / u_surface.x * 2.0 - 1.0,
                     1.0 - a_position.y / u_surface.y * 2.0, 0.0, 1.0);
}
)";

// Shapes are shaded by their signed distance: about one pixel of smooth edge, whatever the
// size, so rounded corners and thin outlines come out anti-aliased. Output is premultiplied.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
in vec2 v_local;
in vec4 v_shape;
in vec4 v_color;
flat in uint v_mode;
uniform sampler2D u_image;
uniform sampler2D u_atlas;
uniform vec2 u_atlas_size;
out vec4 o_color;
float rounded_box(vec2 p, vec2 half_size, float radius) {
  vec2 q = abs(p) - half_size + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
void main() {
  if (v_mode == 0u) {
    float radius = v_shape.z;
    float half_line = v_shape.w;
    float coverage;
    if (half_line < 0.0) {
      coverage = clamp(0.5 - rounded_box(v_local, v_shape.xy, radius), 0.0, 1.0);
    } else {
      // The band between the outline's outer and inner edges. Square corners stay square
      // outside (a mitred join); round ones grow by half the line width.
      float outer_radius = radius > 0.0 ? radius + half_line : 0.0;
      coverage = clamp(0.5 - rounded_box(v_local, v_shape.xy + half_line, outer_radius), 0.0, 1.0);
      vec2 inner_half = v_shape.xy - half_line;
      if (inner_half.x > 0.0 && inner_half.y > 0.0) {
        float inner = rounded_box(v_local, inner_half, max(radius - half_line, 0.0));
        coverage *= clamp(0.5 + inner, 0.0, 1.0);
      }
    }
    float a = v_color.a * coverage;
    o_color = vec4(v_color.rgb * a, a);
  } else if (v_mode == 1u) {
    o_color = texture(u_image, v_local) * v_color.a;
  } else {
    float a = v_color.a * texture(u_atlas, v_local / u_atlas_size).r;
    o_color = vec4(v_color.rgb * a, a);
  }
}
)";

// The caller owns the shader returned. A failed one is deleted before the error, with the driver's
// log in it, is handed back.
std::expected<GLuint, std::string> compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  if (shader == 0) return std::unexpected(std::string("cannot create a shader"));
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    return std::unexpected(std::string("shader: ") + log);
  }
  return shader;
}

// A GL texture with the size of its largest level. It frees nothing itself: Impl's destructor and
// upload_images delete the names, so copying one does not copy ownership.
struct Texture {
  GLuint name = 0;
  int width = 0;
  int height = 0;
};

// The pixels of a framebuffer (0: the window's), RGBA rows from the top.
std::vector<std::uint8_t> read_framebuffer(GLuint framebuffer, PixelSize size) {
  // The width is widened first, so the product is computed in std::size_t, not int. An 800 by 600
  // frame takes 1,920,000 bytes.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
  // Four bytes a pixel make each row a multiple of 4, so this alignment adds no padding and the
  // rows lie end to end.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL counts rows from the bottom.
  const std::size_t row = static_cast<std::size_t>(size.width) * 4;
  // Rows are swapped in pairs from the outside in. With 5 rows, 0 goes with 4 and 1 with 3, and
  // row 2 stays where it is.
  for (int top = 0, bottom = size.height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels.begin() + top * row, pixels.begin() + (top + 1) * row,
                     pixels.begin() + bottom * row);
  }
  return pixels;
}

}  // namespace

// The GL state behind the renderer. A name of 0 means the object has not been made, which lets the
// destructor clean up after a create that stopped half way.
struct GlRenderer::Impl {
  GLuint program = 0;
  GLuint vertex_array = 0;
  GLuint vertex_buffer = 0;
  GLuint index_buffer = 0;
  GLint surface_uniform = -1;
  GLint atlas_size_uniform = -1;
  Texture atlas;
  std::uint32_t atlas_generation = 0;
  std::unordered_map<std::uint32_t, Texture> images;  // by ImageId
  int draw_calls = 0;
  FrameStore store = FrameStore::offscreen_target;
  // The offscreen target and the frame the store holds (valid only after a complete render).
  GLuint target_framebuffer = 0;
  GLuint target_color = 0;
  PixelSize target_size;
  // Stays false with FrameStore::window_back_buffer, where no target is made.
  bool target_complete = false;
  // A copy of the last frame rendered, which the next one is compared with. It must match what the
  // store really shows, or the parts wrongly taken as unchanged stay stale; held_valid is cleared
  // whenever that match is lost.
  DrawList held;
  bool held_valid = false;
  bool full_redraw = false;
  // The rectangles the last render redrew, counted from the top left; empty when nothing had
  // changed.
  std::vector<PixelRect> damage;

  // Deletes GL objects, so the context they were made in has to be current.
  ~Impl() {
    if (target_framebuffer != 0) glDeleteFramebuffers(1, &target_framebuffer);
    if (target_color != 0) glDeleteRenderbuffers(1, &target_color);
    for (const auto& [id, image] : images) glDeleteTextures(1, &image.name);
    if (atlas.name != 0) glDeleteTextures(1, &atlas.name);
    if (index_buffer != 0) glDeleteBuffers(1, &index_buffer);
    if (vertex_buffer != 0) glDeleteBuffers(1, &vertex_buffer);
    if (vertex_array != 0) glDeleteVertexArrays(1, &vertex_array);
    if (program != 0) glDeleteProgram(program);
  }

  // Sizes the store to the frame; a new size holds no frame yet. Without a complete offscreen
  // target frames are drawn whole into the window's framebuffer.
  void prepare_store(PixelSize size) {
    // An unchanged size keeps the target and its contents, which partial redrawing depends on.
    if (size == target_size) return;
    target_size = size;
    held_valid = false;
    if (store == FrameStore::window_back_buffer) return;  // the window sizes it
    if (target_framebuffer == 0) glGenFramebuffers(1, &target_framebuffer);
    if (target_color == 0) glGenRenderbuffers(1, &target_color);
    glBindRenderbuffer(GL_RENDERBUFFER, target_color);
    // New storage has undefined contents, which is why held_valid was cleared above.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width, size.height);
    glBindFramebuffer(GL_FRAMEBUFFER, target_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target_color);
    // If the driver cannot complete the target, both offscreen() and keeps_frames() turn false for
    // it, and render draws each frame whole into the window.
    target_complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // The two differ for the window's back buffer: it keeps frames, so partial redraws are allowed,
  // but there is no target to draw into or copy from.
  bool offscreen() const { return store == FrameStore::offscreen_target && target_complete; }
  bool keeps_frames() const { return store == FrameStore::window_back_buffer || target_complete; }

  // The vertices and indices of `frame` in the buffers, and the uniforms for its size.
  void upload_geometry(const DrawList& frame) {
    // Uniforms go to the program in use, so the caller must have called glUseProgram. The atlas
    // size is read here too, so upload_atlas has to run first.
    glUniform2f(surface_uniform, static_cast<float>(frame.size.width),
                static_cast<float>(frame.size.height));
    glUniform2f(atlas_size_uniform, static_cast<float>(atlas.width),
                static_cast<float>(atlas.height));
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(Vertex)),
                 frame.vertices.data(), GL_STREAM_DRAW);
    // No index buffer is bound here: that binding is part of the vertex array, which the caller
    // must have bound.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.indices.size() * sizeof(std::uint32_t)),
                 frame.indices.data(), GL_STREAM_DRAW);
    const Color clear = frame.clear_color;
    // Sets the colour glClear uses, so clearing has to come after this call.
    glClearColor(clear.r() / 255.0f, clear.g() / 255.0f, clear.b() / 255.0f, clear.a() / 255.0f);
  }

  // Draws the commands in list order, which is the painting order, as there is no depth test:
  // later ones blend over earlier ones.
  void draw_commands(const DrawList& frame) {
    glActiveTexture(GL_TEXTURE0);
    for (const DrawCommand& command : frame.commands) {
      if (command.index_count == 0) continue;
      // 0 means the command uses no image; otherwise the value is the image's id plus one, so 5
      // stands for id 4.
      if (command.image != 0) {
        // The canvas draws only images it holds; one released since would show whatever
        // texture was bound last.
        const auto texture = images.find(command.image - 1);
        if (texture == images.end()) continue;
        glBindTexture(GL_TEXTURE_2D, texture->second.name);
      }
      // The offset into the index buffer is in bytes, and an index has 4: first_index 6 starts at
      // byte 24.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.index_count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(std::size_t{command.first_index} * 4));
      ++draw_calls;
    }
  }

  // Brings the atlas texture up to date, whole after a change of size and otherwise by changed
  // rows. Whoever draws has to call it before deciding what to redraw, since it can clear
  // held_valid.
  void upload_atlas(GlyphAtlas& glyphs) {
    const auto [first, last] = glyphs.take_dirty_rows();
    // Unit 1 is where create pointed the u_atlas sampler.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas.name);
    // One byte a pixel means rows need not be multiples of 4 long; under an alignment of 4, a row
    // of 510 bytes would be read as 512 and the glyphs would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.width != glyphs.width() || atlas.height != glyphs.height()) {
      // Glyphs are found by normalised coordinates: what the target holds was sampled from a
      // texture of the old size.
      held_valid = false;
      atlas.width = glyphs.width();
      atlas.height = glyphs.height();
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   glyphs.pixels().data());
    } else if (first < last) {
      // The rows run from first up to, but not including, last. With first 10 and last 14, four
      // rows are sent, starting 10 * width bytes into the pixels.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas.width, last - first, GL_RED,
                      GL_UNSIGNED_BYTE,
                      glyphs.pixels().data() + std::size_t{1} * first * atlas.width);
    }
  }

  // Applies the store's changes to the textures: releases first, then loads. An id released
  // without ever having been uploaded has no texture and is passed over.
  void upload_images(ImageStore& store) {
    const ImageStore::Changes changes = store.take_changes();
    for (const ImageId id : changes.released) {
      const auto texture = images.find(static_cast<std::uint32_t>(id));
      if (texture == images.end()) continue;
      glDeleteTextures(1, &texture->second.name);
      images.erase(texture);
    }
    glActiveTexture(GL_TEXTURE0);
    // RGBA rows are multiples of 4 long. It has to be set again, because upload_atlas leaves an
    // alignment of 1 behind.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (const ImageId id : changes.loaded) {
      // Released before it was ever drawn: nothing to upload.
      const auto held = store.entries().find(id);
      if (held == store.entries().end()) continue;
      ImageStore::Entry& entry = held->second;
      Texture texture{0, entry.width, entry.height};
      glGenTextures(1, &texture.name);
      glBindTexture(GL_TEXTURE_2D, texture.name);
      // Mipmaps keep a large background image smooth when it is drawn much smaller. They come
      // made (see mipmaps.hpp): generating them here would hold up the frame. The storage of
      // every level is set at once; given level by level, the driver would move the levels
      // given so far each time the chain grows.
      const auto& levels = entry.pending_mipmaps;
      // One level more than the mipmaps, for the full-size picture: 8 mipmaps make 9 levels.
      // Storage set this way cannot change size later.
      glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(levels.size() + 1), GL_RGBA8,
                     texture.width, texture.height);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, GL_RGBA,
                      GL_UNSIGNED_BYTE, entry.pending_rgba.data());
      for (std::size_t level = 0; level < levels.size(); ++level) {
        // The list starts with the first reduced picture, so entry 0 goes to level 1.
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level + 1), 0, 0, levels[level].width,
                        levels[level].height, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].rgba.data());
      }
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // GL has taken its copy of the pixels when glTexSubImage2D returns, so the entry's own can
      // be dropped.
      entry.pending_rgba = {};
      entry.pending_mipmaps = {};
      images.emplace(static_cast<std::uint32_t>(id), texture);
    }
  }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, because unique_ptr must know the whole type to delete
// it. A renderer that was moved from has no Impl, and calling its methods would dereference null.
GlRenderer::GlRenderer(GlRenderer&&) noexcept = default;
GlRenderer& GlRenderer::operator=(GlRenderer&&) noexcept = default;
GlRenderer::~GlRenderer() = default;

// The longest side a texture may have in the current context; stays 0 if the query fails.
int max_texture_size() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size;
}

// Builds the whole GL state in the current context. The names go straight into impl, so an early
// return after that frees what was made so far; just the shaders have to be deleted by hand. The
// offscreen target is left to the first render, when the frame's size is known.
std::expected<GlRenderer, std::string> GlRenderer::create(FrameStore store) {
  auto impl = std::make_unique<Impl>();
  impl->store = store;
  auto vertex = compile(GL_VERTEX_SHADER, kVertexShader);
  if (!vertex) return std::unexpected(vertex.error());
  auto fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!fragment) {
    glDeleteShader(*vertex);
    return std::unexpected(fragment.error());
  }
  impl->program = glCreateProgram();
  glAttachShader(impl->program, *vertex);
  glAttachShader(impl->program, *fragment);
  glLinkProgram(impl->program);
  // The program keeps attached shaders alive; they go when it is deleted.
  glDeleteShader(*vertex);
  glDeleteShader(*fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(impl->program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) return std::unexpected(std::string("cannot link the shader program"));
  // The glUniform1i calls below act on the program in use.
  glUseProgram(impl->program);
  impl->surface_uniform = glGetUniformLocation(impl->program, "u_surface");
  impl->atlas_size_uniform = glGetUniformLocation(impl->program, "u_atlas_size");
  glUniform1i(glGetUniformLocation(impl->program, "u_image"), 0);
  glUniform1i(glGetUniformLocation(impl->program, "u_atlas"), 1);

  glGenVertexArrays(1, &impl->vertex_array);
  glGenBuffers(1, &impl->vertex_buffer);
  glGenBuffers(1, &impl->index_buffer);
  // Bound before the buffers and attributes, because the vertex array records the index buffer's
  // binding and the attribute layout. render then has to bind just this one object.
  glBindVertexArray(impl->vertex_array);
  glBindBuffer(GL_ARRAY_BUFFER, impl->vertex_buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl->index_buffer);
  const auto offset = [](std::size_t bytes) { return reinterpret_cast<const void*>(bytes); };
  constexpr GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  // An attribute takes the buffer bound to GL_ARRAY_BUFFER at the time of this call. The numbers 0
  // to 4 have to match the layout locations in the vertex shader, and the types and offsets have
  // to match Vertex.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // Reads four floats in a row beginning at half_width, so the members making up a_shape must stay
  // next to each other in Vertex.
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Vertex, half_width)));
  glEnableVertexAttribArray(3);
  // Normalised: bytes 0 to 255 reach the shader as 0.0 to 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(offsetof(Vertex, color)));
  glEnableVertexAttribArray(4);
  glVertexAttribIPointer(4, 1, GL_UNSIGNED_INT, stride, offset(offsetof(Vertex, mode)));

  glGenTextures(1, &impl->atlas.name);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, impl->atlas.name);
  // Needs setting: GL's default filter for reduced sizes uses mipmaps, and the atlas has a single
  // level, so sampling it would not work.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // For premultiplied colours, as the fragment shader gives them: a red of 0.25 with alpha 0.25
  // over a red of 0.8 gives 0.25 + 0.8 * 0.75 = 0.85.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // GL keeps an error until it is asked for, so one check here covers the calls above.
  if (glGetError() != GL_NO_ERROR) return std::unexpected(std::string("GL set-up failed"));
  return GlRenderer(std::move(impl));
}

void GlRenderer::render(const DrawList& frame, GlyphAtlas& atlas, ImageStore& images) {
  Impl& gl = *impl_;
  gl.draw_calls = 0;
  // Sizing the store and uploading the atlas come before the choice of damage, since either can
  // find that the held frame no longer counts.
  gl.prepare_store(frame.size);
  glUseProgram(gl.program);
  glBindVertexArray(gl.vertex_array);
  gl.upload_atlas(atlas);
  gl.upload_images(images);

  const PixelRect whole{0, 0, frame.size.width, frame.size.height};
  // Without a frame to build on, or with full redraw asked for, the damage is the whole frame.
  if (!gl.keeps_frames() || gl.full_redraw || !gl.held_valid) {
    gl.damage.assign(1, whole);
  } else {
    gl.damage = damage(gl.held, frame);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gl.offscreen() ? gl.target_framebuffer : 0);
  glViewport(0, 0, frame.size.width, frame.size.height);
  // With no damage, drawing and geometry upload are skipped, but an offscreen target is still
  // copied to the window below.
  if (!gl.damage.empty()) {
    gl.upload_geometry(frame);
    // A single rectangle covering the frame needs no scissor.
    const bool partial = gl.damage.size() != 1 || gl.damage.front() != whole;
    if (partial) glEnable(GL_SCISSOR_TEST);
    // The full command list is drawn once per rectangle, with the scissor cutting off the rest, so
    // 10 commands and 2 rectangles can count 20 draw calls. In a frame 600 high, a rectangle at y
    // 100 and 50 high starts at 600 - 100 - 50 = 450 for GL.
    for (const PixelRect& rect : gl.damage) {
      // GL counts rows from the bottom.
      if (partial)
        glScissor(rect.x, frame.size.height - rect.y - rect.height, rect.width, rect.height);
      // Clearing obeys the scissor, so the pixels outside the rectangle survive.
      glClear(GL_COLOR_BUFFER_BIT);
      gl.draw_commands(frame);
    }
    // Left on, it would clip the copy below and the next whole redraw.
    if (partial) glDisable(GL_SCISSOR_TEST);
  }
  // Nothing keeps the picture, so held_valid stays false and the next frame is drawn whole again.
  if (!gl.keeps_frames()) return;
  gl.held = frame;
  gl.held_valid = true;
  if (!gl.offscreen()) return;
  // The window's back buffer holds nothing certain after a swap (the window systems here
  // promise neither a preserved buffer nor its age), so the whole target is copied every time.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.target_framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, frame.size.width, frame.size.height, 0, 0, frame.size.width,
                    frame.size.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Binds the window for both reading and drawing, undoing the split made for the copy.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Makes the next render draw everything; for when the store's contents can no longer be relied on.
void GlRenderer::forget_frame() {
  impl_->held_valid = false;
}

void GlRenderer::set_full_redraw(bool on) {
  impl_->full_redraw = on;
}

// Reads what render last drew. Without an offscreen target that is the window's back buffer, so it
// has to be called before the swap, which leaves the buffer's contents undefined.
std::vector<std::uint8_t> GlRenderer::read_pixels(PixelSize size) const {
  return read_framebuffer(impl_->offscreen() ? impl_->target_framebuffer : 0, size);
}

// Draws a frame whole and returns its pixels, leaving the held frame, the damage list and the
// store's picture as they were. The uploads do reach the shared textures, and an atlas of a new
// size makes the next render draw whole. The result is empty for an empty size or when the
// framebuffer cannot be completed.
std::vector<std::uint8_t> GlRenderer::render_apart(const DrawList& frame, GlyphAtlas& atlas,
                                                   ImageStore& images) {
  Impl& gl = *impl_;
  if (frame.size.width <= 0 || frame.size.height <= 0) return {};
  glUseProgram(gl.program);
  glBindVertexArray(gl.vertex_array);
  gl.upload_atlas(atlas);
  gl.upload_images(images);
  // Made for the one snapshot and let go at once: a window-sized buffer kept for a picture
  // taken now and then would hold its memory all the time.
  GLuint framebuffer = 0, color = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, frame.size.width, frame.size.height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  std::vector<std::uint8_t> pixels;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    glViewport(0, 0, frame.size.width, frame.size.height);
    gl.upload_geometry(frame);
    // Covers the whole buffer, as render switches the scissor off again after use.
    glClear(GL_COLOR_BUFFER_BIT);
    gl.draw_commands(frame);
    pixels = read_framebuffer(framebuffer, frame.size);
  }
  // The viewport keeps the snapshot's size; render sets its own each time.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &color);
  return pixels;
}

// Counts image textures; the atlas is not among them.
std::size_t GlRenderer::texture_count() const {
  return impl_->images.size();
}

int GlRenderer::last_draw_calls() const {
  return impl_->draw_calls;
}

// Refers to the renderer's own list, so the next render changes it; copy it to keep it.
const std::vector<PixelRect>& GlRenderer::last_damage() const {
  return impl_->damage;
}

}  // namespace quillon
