/*
 * Makes the shader program that draws shapes, images and glyphs, and spares the compiling where an
 * earlier result can be reused. build_program asks the cache for a binary under a key made of
 * driver and sources, and compiles and links when there is none or the driver refuses it; a fresh
 * program's binary then goes back to the cache. Both ways end in the same uniform set-up. A GL
 * context has to be current throughout, and the caller owns the program returned.
 */
#include "shell/gl_program.hpp"

#include <cstddef>
#include <optional>

#include "shell/program_cache.hpp"

namespace quillon {
namespace {

// Positions come in pixels from the top left and leave in clip space, where y grows upwards. On an
// 800 by 600 surface, (400, 150) becomes (0, 0.5). The mode is passed flat, as GLSL requires of
// integers, so it has to be the same at all corners of a triangle.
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

// Compiles one shader; on success the caller owns it and has to delete it. On failure the shader
// is deleted here and the error carries the driver's log, cut to what fits the buffer.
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

// The program from a binary the driver gave out earlier; 0 when the driver refuses it (a
// driver updated under the same version string, say).
GLuint from_binary(const ProgramBinary& binary) {
  const GLuint program = glCreateProgram();
  if (program == 0) return 0;
  glProgramBinary(program, binary.format, binary.bytes.data(),
                  static_cast<GLsizei>(binary.bytes.size()));
  // Loading a binary counts as linking, so the link status tells whether the driver took it. Being
  // refused is an ordinary outcome: the 0 returned sends build_program on to compiling.
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) return program;
  glDeleteProgram(program);
  // A refused binary leaves an error behind, which is not the set-up's.
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
  return 0;
}

std::expected<GLuint, std::string> compile_and_link(bool retrievable) {
  auto vertex = compile(GL_VERTEX_SHADER, kVertexShader);
  if (!vertex) return std::unexpected(vertex.error());
  auto fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!fragment) {
    // The vertex shader is already compiled and belongs to no program yet, so it is deleted by
    // hand.
    glDeleteShader(*vertex);
    return std::unexpected(fragment.error());
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, *vertex);
  glAttachShader(program, *fragment);
  // The hint takes effect at the next link, so it has to come before glLinkProgram.
  if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them together with the program.
  glDeleteShader(*vertex);
  glDeleteShader(*fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    glDeleteProgram(program);
    return std::unexpected(std::string("cannot link the shader program"));
  }
  return program;
}

std::optional<ProgramBinary> binary_of(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  // Nothing to cache. The program itself still works, so this is not reported as an error.
  if (length <= 0) return std::nullopt;
  ProgramBinary binary;
  binary.bytes.resize(static_cast<std::size_t>(length));
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &written, &format, binary.bytes.data());
  if (glGetError() != GL_NO_ERROR || written <= 0) return std::nullopt;
  // The length asked for sizes the buffer; the driver says how much it really wrote, and just that
  // part is kept.
  binary.bytes.resize(static_cast<std::size_t>(written));
  // The format has to travel with the bytes, as glProgramBinary needs both.
  binary.format = format;
  return binary;
}

}  // namespace

// What the cache's key names: the driver, which alone can read its binaries, and the sources.
std::string program_cache_key() {
  const auto text = [](GLenum name) {
    const auto* value = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null on an error, and a std::string must not be made from null.
    return std::string(value != nullptr ? value : "");
  };
  // The line breaks keep neighbouring parts apart: without them "ab" and "c" would give the same
  // key as "a" and "bc". Since the sources are part of the key, an edited shader misses the old
  // entry.
  std::string key = text(GL_VENDOR) + '\n' + text(GL_RENDERER) + '\n' + text(GL_VERSION) + '\n';
  key.append(kVertexShader);
  key.append(kFragmentShader);
  return key;
}

std::expected<GlProgram, std::string> build_program(const ProgramCache* cache) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  // From here on a null cache stands for all the reasons not to use one, so the later steps test
  // that alone.
  if (formats <= 0) cache = nullptr;  // the driver cannot give programs out
  const std::string key = cache != nullptr ? program_cache_key() : std::string();
  GLuint program = 0;
  if (cache != nullptr) {
    if (auto binary = cache->load(key)) program = from_binary(*binary);
  }
  // 0 is never a program's name, so it covers no cache, no entry and a refused binary alike. A
  // refused entry is followed by a store under the same key.
  if (program == 0) {
    auto compiled = compile_and_link(cache != nullptr);
    if (!compiled) return std::unexpected(compiled.error());
    program = *compiled;
    if (cache != nullptr) {
      if (auto binary = binary_of(program)) cache->store(key, *binary);
    }
  }
  GlProgram built{.name = program,
                  .surface_uniform = glGetUniformLocation(program, "u_surface"),
                  .atlas_size_uniform = glGetUniformLocation(program, "u_atlas_size")};
  // glUniform1i acts on the program in use, so this comes first. The samplers are set for a loaded
  // binary as well, since loading resets uniforms to their initial values.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_image"), 0);
  glUniform1i(glGetUniformLocation(program, "u_atlas"), 1);
  return built;
}

}  // namespace quillon
