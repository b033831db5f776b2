// Face and vertex normals. A vertex normal averages the face normals of every
// triangle corner whose position is exactly equal to the vertex's, so that
// vertices split at a seam still shade as one. Vertices are grouped by exact
// position (sorting, not comparing every vertex with every corner) and each
// group's sum is built in triangle order, corners 0 to 2: the same additions
// in the same order as the direct all-pairs definition, so the results are
// bit-identical to it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/scene.h"

static bool HasNaN(const float* p) { return p[0] != p[0] || p[1] != p[1] || p[2] != p[2]; }

void Mesh::ComputeNormals() {
    std::vector<int> order, group((size_t)vertexCount);
    std::vector<float> sums;
    std::vector<int> counts;
    for (int f = 0; f < frameCount; f++) {
        MeshVertex* v = frames[f];
        for (int j = 0; j < triangleCount; j++) {
            MeshTriangle& tri = triangles[j];
            const float* p0 = v[tri.index[0]].position;
            const float* p1 = v[tri.index[1]].position;
            const float* p2 = v[tri.index[2]].position;
            float e1[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
            float e2[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
            float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                          e1[0] * e2[1] - e1[1] * e2[0]};
            float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int i = 0; i < 3; i++) tri.normal[i] = len != 0 ? n[i] / len : n[i];
        }

        // Groups of equal positions. A position with a NaN equals nothing,
        // not even itself: such a vertex is in no group.
        order.clear();
        for (int q = 0; q < vertexCount; q++) {
            group[q] = -1;
            if (!HasNaN(v[q].position)) order.push_back(q);
        }
        std::sort(order.begin(), order.end(), [v](int a, int b) {
            const float *pa = v[a].position, *pb = v[b].position;
            if (pa[0] != pb[0]) return pa[0] < pb[0];
            if (pa[1] != pb[1]) return pa[1] < pb[1];
            return pa[2] < pb[2];
        });
        int groups = 0;
        for (size_t i = 0; i < order.size(); i++) {
            const float* p = v[order[i]].position;
            const float* prev = i ? v[order[i - 1]].position : nullptr;
            bool same = prev && p[0] == prev[0] && p[1] == prev[1] && p[2] == prev[2];
            group[order[i]] = same ? groups - 1 : groups++;
        }

        sums.assign((size_t)groups * 3, 0.0f);
        counts.assign((size_t)groups, 0);
        for (int j = 0; j < triangleCount; j++)
            for (int k = 0; k < 3; k++) {
                int g = group[triangles[j].index[k]];
                if (g < 0) continue;
                for (int i = 0; i < 3; i++) sums[3 * g + i] += triangles[j].normal[i];
                counts[g]++;
            }

        for (int q = 0; q < vertexCount; q++) {
            float* n = v[q].normal;
            int g = group[q];
            // A vertex no triangle uses keeps a zero normal.
            if (g < 0 || counts[g] == 0) {
                n[0] = n[1] = n[2] = 0;
                continue;
            }
            float sum[3];
            for (int i = 0; i < 3; i++) sum[i] = sums[3 * g + i] / (float)counts[g];
            float len = sqrtf(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            for (int i = 0; i < 3; i++) n[i] = len != 0 ? sum[i] / len : sum[i];
        }
    }
}
