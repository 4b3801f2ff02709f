// The unit shapes the world is drawn with, as triangle lists of position and normal (six
// floats a vertex), made once at start-up.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/visual.h"

namespace coal::win {

// Vertices of the unit shape (see Shape), three a triangle. Not for Shape::Mesh.
std::vector<float> unitShape(Shape shape);

// A mesh's triangles with one flat normal a triangle, in the same layout.
void meshVertices(const std::vector<Vec3>& triangles, std::vector<float>& out);

}  // namespace coal::win
