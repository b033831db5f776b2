// The lobed bulge of part 6: every vertex of a mesh moves along the line
// through the mesh's origin by a factor that depends on its direction, five
// lobes per turn around each axis.
#pragma once
#include <vector>

#include "scene/scene.h"

// Rewrites the positions of the target's vertex frame 0 from the rest
// positions: p' = p + p * d * s with
// s = (1 - cos(5 atan2(x, y) + a)) + (1 - cos(5 atan2(x, z) + b))
//   + (1 - cos(5 atan2(y, z) + c))
// in double precision. Normals and texture coordinates stay. Only vertices
// that both the rest copy and the target have are written.
void WobbleMesh(const std::vector<MeshVertex>& rest, Mesh& target, double a, double b,
                double c, double d);

// A copy of a mesh's vertex frame 0 (empty when the mesh has none).
std::vector<MeshVertex> CopyRestFrame(const Mesh& mesh);
