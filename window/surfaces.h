// The textures of the world's surfaces, made by code at start-up: one square layer a Surface
// (grass, dirt, gravel, asphalt, rock, concrete, ribbed metal, coal, paint, wood, rubber), each
// tiling seamlessly, for one texture array so every shape keeps drawing in one call. A layer's
// colour is a tint around middle grey (the renderer doubles it over the shape's colour, so a
// face keeps its colour on average); its alpha is the relief, for light across the grain.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/visual.h"

namespace coal::win {

// The layers that have a texture: every surface but Plain, in Surface order from Grass.
inline constexpr int kSurfaceLayers = kSurfaceCount - 1;

// The layer of `surface` (not Plain), `size` pixels square (a power of two), RGBA rows.
std::vector<uint8_t> surfaceTexture(Surface surface, int size);

// Metres of the world one layer covers, so grain is the same size on a small box and a field.
float surfaceTile(Surface surface);

// A seamless cloud layer for the sky, `size` square, one byte of cover a pixel.
std::vector<uint8_t> cloudTexture(int size);

}  // namespace coal::win
