// Immediate-mode triangle submission and the per-frame flush: project,
// cull, depth-sort (painter's algorithm, no depth buffer), clip, fan out and
// rasterize into the render target.
#pragma once
#include <cstdint>

#include "render3d/renderer.h"

void ClearPolygons();   // start of a frame's 3D drawing
void BeginTriangles();  // before each mesh
void TexCoord(float u, float v);   // clamped to 0..1
void TexCoord2(float u, float v);  // not clamped
void Normal(float x, float y, float z);
// Completes a vertex; every third call emits a triangle into the pool.
void Vertex(float x, float y, float z);
// Room in the frame's pool for up to count triangles submitted together
// with the current vertex-time state, as count triangles of TexCoord,
// TexCoord2, Normal and Vertex calls would be: sets *room to how many fit
// (the rest are dropped and reported once, as Vertex reports them) and
// returns their records, whose corners, normals and coordinates the caller
// fills (layer-0 coordinates through ClampTexCoord, as TexCoord clamps them).
TriangleInput* AddTriangles(int count, int* room);
float ClampTexCoord(float v);
// True once the frame's pool is full (reported once, on stderr): every later
// triangle would be dropped, so a caller submitting a large mesh stops.
bool PolygonPoolFull();
void FlushPolygons();
// Works out the camera-space corners and texel coordinates of the triangles
// submitted since the last call (the flush calls it first); until then the
// pool holds only what Vertex was handed.
void PreparePolygons();

// Stages of the flush, callable on their own.
bool IsBackFacing(const Polygon& poly);  // counter-clockwise on screen
// Stable sort, farthest (largest key) first.
void SortPolygons(SortEntry* list, int count);
void DrawSortedPolygons();
// Sutherland-Hodgman against one plane; returns the output count (out must
// hold 20 vertices).
int ClipPolygon(const ClipPlane& plane, PolyVertex* in, int count, PolyVertex* out);
// Bresenham with both endpoints, into the render target; points outside are
// ignored.
void DrawLine(int x0, int y0, int x1, int y1, uint32_t colour);
// The depth key of an average camera-space depth: low 16 bits of
// trunc((z + 500) * 65).
uint16_t DepthKey(double averageZ);
