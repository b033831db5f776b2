// UV spheres for the CreateSphere element of scene descriptions. The angle
// constants are the decimal values 6.283185 and 1.570796, not full-precision
// 2 pi and pi / 2: the seam at u = 1 falls just short of a full turn.
#include "base/fmath.h"
#include "scene/scene.h"

// Builds n / 2 bands from the lower pole upwards, each with its own two rows of n + 1 vertices. 8
// slices give 4 bands, 72 vertices and 64 triangles.
int Mesh::CreateSphere(double radius, int slices) {
    // Tested before anything is released, so a refusal leaves the mesh intact. 181 slices need
    // 32760 vertices and pass; 182 need 33306 and are refused.
    if (slices < 3 || SphereVertexCount(slices) > kMaxMeshVertices) return 0;
    ReleaseGeometry();
    const int n = slices;
    const int rings = n / 2;
    frameCount = 1;
    vertexCount = 2 * rings * (n + 1);
    triangleCount = 2 * rings * n;
    surfaceCount = 1;
    surfaceTriangleCount[0] = 0;
    surfaceTriangles[0] = nullptr;
    surfaceImage[0][0] = 0;
    frames = new MeshVertex*[1];
    // The parentheses zero the records, which leaves s, t and the face normals at 0.
    frames[0] = new MeshVertex[vertexCount]();
    triangles = new MeshTriangle[triangleCount]();

    MeshVertex* v = frames[0];
    // Grid coordinates of each vertex, for the triangles' u, v.
    float* gridU = new float[vertexCount];
    float* gridV = new float[vertexCount];
    int nv = 0, nt = 0;
    for (int j = 0; j < rings; j++) {
        double lat0 = j * 6.283185 / n - 1.570796;
        double lat1 = (j + 1) * 6.283185 / n - 1.570796;
        // Runs to n inclusive: the last column lies practically on the first but carries u = 1
        // instead of 0, so the texture does not run backwards across the seam.
        for (int i = 0; i <= n; i++) {
            double lon = i * 6.283185 / n;
            const double lats[2] = {lat1, lat0};
            const int gridRows[2] = {2 * j + 2, 2 * j};
            for (int e = 0; e < 2; e++) {
                MeshVertex& m = v[nv];
                m.normal[0] = (float)(Cos(lats[e]) * Cos(lon));
                m.normal[1] = (float)Sin(lats[e]);
                m.normal[2] = (float)(Cos(lats[e]) * Sin(lon));
                for (int c = 0; c < 3; c++) m.position[c] = NarrowToFloat(radius * m.normal[c]);
                gridU[nv] = (float)((double)i / n);
                gridV[nv] = (float)((double)gridRows[e] / n);
                nv++;
            }
            // The first column has no left neighbour; the other n each close one quad, giving the
            // 2 * n triangles per band allocated above.
            if (i == 0) continue;
            // Each column stores its upper vertex, then its lower one. For n = 8, j = 1, i = 1, up
            // is 20, lo 21, upPrev 18 and loPrev 19.
            int up = 2 * (j * (n + 1) + i), lo = up + 1;
            int upPrev = up - 2, loPrev = up - 1;
            const int corners[2][3] = {{up, loPrev, upPrev}, {loPrev, up, lo}};
            for (const auto& c : corners) {
                MeshTriangle& t = triangles[nt++];
                for (int k = 0; k < 3; k++) {
                    t.index[k] = (int16_t)c[k];
                    t.u[k] = gridU[c[k]];
                    t.v[k] = gridV[c[k]];
                }
            }
        }
    }
    delete[] gridU;
    delete[] gridV;
    return 1;
}
