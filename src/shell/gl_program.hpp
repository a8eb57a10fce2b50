// The renderer's shader program: its sources, and how it is built in the current GL context:
// from the program cache where that holds this program for this driver, otherwise compiled and
// linked (and then stored in the cache).
#pragma once

#include <GLES3/gl3.h>

#include <expected>
#include <string>

namespace quillon {

class ProgramCache;

// The key the program is cached under in the current context: the driver's vendor, renderer
// and version, and the sources.
std::string program_cache_key();

struct GlProgram {
  GLuint name = 0;
  GLint surface_uniform = -1;     // vec2: the surface's size in pixels
  GLint atlas_size_uniform = -1;  // vec2: the glyph atlas's size in pixels
};

// Builds the program in the current context and makes it current, with the image sampler on
// texture unit 0 and the atlas on unit 1. With a cache (used only where the driver gives
// programs out), a program it holds for this context's driver is used when the driver takes it
// back; otherwise the program is compiled and written to the cache. The error says which step
// failed.
[[nodiscard]] std::expected<GlProgram, std::string> build_program(const ProgramCache* cache);

}  // namespace quillon
