// Meshes built as geometry and written as LWO2: points with texture
// coordinates, triangles wound to show a chosen side, flat facets mapped
// from their positions, and the shapes several scenes share (ice crystals,
// UV spheres).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/scene_writers.h"
#include "tools/content/vec3.h"

// How Facet() gives a flat facet's corners their texture coordinates and
// their point numbers. The coordinates are planar: u follows x, v follows y
// and z by the given weights, all measured from `centre`:
//   u = 0.5 + (x - centre.x) * scale
//   v = 0.5 + (z - centre.z) * scale * vFromZ + (y - centre.y) * scale * vFromY
struct FacetStyle {
    Vec3 centre = {0, 0, 0};  // the point that lands on the texture's middle
    float scale = 0.06f;      // texture units per unit of length
    float vFromZ = 0.0f;      // how much v follows z
    float vFromY = 1.0f;      // how much v follows y
    bool clamp = true;        // u and v held in 0..1 (else they run past the edges)
    // A facet seen from its back has two corners swapped: true swaps them
    // before they become points (the points then run in drawing order),
    // false numbers the points as given and swaps them in the triangle.
    bool pointsInDrawingOrder = true;
};

// Seen from the front: u along x, v along y, clamped; the meshes of the
// intro, the face and the description parts.
FacetStyle FrontFacets(float scale, Vec3 centre = {0, 0, 0});
// Seen from above and in front: u along x, v along z plus half of y, not
// clamped; the meshes of the wobble, text and mirror parts.
FacetStyle SlantedFacets(float scale);

// One LWO2 model with one surface and two UV maps of the same coordinates:
// the texture map "uv" and the "Lightmap" map, for meshes that wear a
// second layer.
struct MeshBuilder {
    LWO2Model model;                  // points, triangles and the one surface
    LWO2UVMap uv{"uv", {}};           // texture coordinates, one entry a point
    LWO2UVMap light{"Lightmap", {}};  // the same coordinates for the second layer
    FacetStyle facets;                // how Facet() maps and numbers its corners

    MeshBuilder(const std::string& surface, const std::string& image);
    // Adds a point with its texture coordinates; returns its number.
    int Point(Vec3 p, float u, float v);
    Vec3 PointAt(int index) const;
    // A triangle with its corners in the order given (the order that faces
    // the viewer when its front side does).
    void Triangle(int a, int b, int c);
    // A triangle wound so that the side facing `out` is the one drawn.
    void TriangleFacing(int a, int b, int c, Vec3 out);
    // A flat facet with its own corners, so that it shades as one plane,
    // showing the side that faces `out`; mapped and numbered as `facets` says.
    void Facet(Vec3 a, Vec3 b, Vec3 c, Vec3 out);
    // The LWO2 file of everything added so far.
    std::vector<uint8_t> Write();
};

// A crystal: a hexagonal prism around `axis` capped by two pyramids, every
// face a flat facet. `half` is half the prism's length, `tip` each cap's
// height, `twist` turns the hexagon about the axis (radians).
void AddCrystal(MeshBuilder& mb, Vec3 centre, Vec3 axis, float radius, float half, float tip,
                float twist);
// A UV sphere about the origin with shared points (smooth normals) and its
// seam points doubled. Its texture rows run from vTop at the top pole to
// vBottom at the bottom.
void AddSphere(MeshBuilder& mb, float radius, int rings, int segments, float vTop = 0.0f,
               float vBottom = 1.0f);
