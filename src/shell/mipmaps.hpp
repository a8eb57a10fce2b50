// The smaller levels of an image's mipmap chain, made on the CPU so that any thread can make
// them (the GPU's own generation runs on the one thread that owns the GL context and, on a
// software rasteriser, first compiles a shader for it, which costs more than the filtering).
#pragma once

#include <vector>

#include "shell/image_store.hpp"

namespace quillon {

// Levels 1, 2, ... of `base` down to 1x1, each dimension halved and rounded down (at least 1).
// Each texel is the bilinear sample of the level above at the texel's centre, with weights of
// 1/256 and clamped edges, which for even sizes is the rounded mean of four texels. Empty for a
// 1x1 or empty image.
[[nodiscard]] std::vector<DecodedImage> make_mipmaps(const DecodedImage& base);

}  // namespace quillon
