// The unit shapes the world is drawn with, as triangle lists of position and normal (six
// floats a vertex), made once at start-up.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/visual.h"

namespace coal::win {

// Vertices of the unit shape (see Shape), three a triangle, each wound anticlockwise seen from
// outside (but the plane's). Not for Shape::Mesh.
std::vector<float> unitShape(Shape shape);

// The shapes drawn with only their near side: closed, and the same turned inside out, so an
// instance sized with a mirror in it can be drawn unmirrored (a wedge is not; a mesh's winding
// is its maker's; the plane is seen from both sides).
bool closedShape(Shape shape);

// A mesh's triangles with one flat normal a triangle, in the same layout.
void meshVertices(const std::vector<Vec3>& triangles, std::vector<float>& out);

}  // namespace coal::win
