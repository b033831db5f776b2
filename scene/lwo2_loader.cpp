// LightWave LWO2 objects to meshes. A chunk reader collects what it
// understands into temporary tables, then the mesh builder turns the tables
// into the Mesh. The files are outside data: every size, index and count is
// checked before it is used, and a file that breaks a check is refused whole
// (no half-built mesh); the reason goes to stderr with the file's name, so a
// damaged mesh is told from a missing one. Every step is linear in the file
// (vertex normals n log n), and a mesh is bounded by kMaxMeshVertices and
// kMaxMeshTriangles before anything of its size is allocated.
//
// Index of this file (search for "[SECTION] name"):
//   [SECTION] Tables: what the chunk reader collects
//   [SECTION] Byte readers and the refusal
//   [SECTION] Chunk readers: FORM, PNTS, POLS, TAGS, PTAG, VMAP, SURF, CLIP
//   [SECTION] Mesh builder: the tables into the Mesh
//   [SECTION] Mesh::LoadLWO2
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "base/debug_log.h"
#include "scene/scene.h"

namespace {

// [SECTION] Tables: what the chunk reader collects

struct LwoTriangle {
    int index[3];
    int polygon;  // the polygon it was cut from, for its surface tag
};

struct LwoUV {
    int vertex;
    float u, v;  // v already flipped (1 - stored v)
};

struct LwoUVMap {
    std::string name;
    std::vector<LwoUV> entries;
};

struct LwoSurface {
    std::string name;
    std::string uvMap;  // empty: none
    int clip = 0;
};

struct LwoClip {
    int index;
    std::string file;
};

// The temporary tables of one load.
struct LwoTables {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int layers = 0;
    std::vector<float> points;  // x, y, z per point, y negated
    bool hasFaces = false;
    int polygonTotal = 0;
    std::vector<LwoTriangle> triangles;
    std::vector<LwoUVMap> uvMaps;
    bool hasTags = false;
    std::vector<std::string> tags;
    bool hasPolygonTags = false;
    std::vector<int> polygonTags;  // tag number of polygon j
    std::vector<LwoSurface> surfaces;
    std::vector<LwoClip> clips;
    bool wrongFormat = false;
    const char* refusal = nullptr;  // why the file is refused, or null
};

constexpr int kMaxTags = 20;
constexpr int kMaxFormDepth = 8;
// The refusal names the limit.
static_assert(kMaxMeshTriangles == 65536, "the refusal text names the limit");
const char* const kTooManyTriangles = "more than 65536 triangles";

// [SECTION] Byte readers and the refusal

uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] << 8 | p[1]); }
uint32_t U32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
float F32(const uint8_t* p) {
    uint32_t bits = U32(p);
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

bool Refuse(LwoTables& t, const char* why) {
    if (!t.refusal) t.refusal = why;
    return false;
}

// Reads the S0 string at pos, which must end inside [pos, end); moves pos
// past it and its pad byte (when the pad is inside the chunk).
bool ReadS0(LwoTables& t, size_t& pos, size_t end, std::string& out) {
    if (pos >= end) return Refuse(t, "string outside its chunk");
    const void* nul = memchr(t.data + pos, 0, end - pos);
    if (!nul) return Refuse(t, "string runs past the end of its chunk");
    size_t len = (size_t)((const uint8_t*)nul - (t.data + pos));
    out.assign((const char*)t.data + pos, len);
    pos += len + 1;
    if ((len + 1) % 2 && pos < end) pos++;
    return true;
}

bool ReadChunk(LwoTables& t, size_t start, size_t limit, int depth);

// [SECTION] Chunk readers: FORM, PNTS, POLS, TAGS, PTAG, VMAP, SURF, CLIP

bool ReadForm(LwoTables& t, size_t start, size_t end, int depth) {
    if (end - start < 12) return Refuse(t, "FORM without a type");
    if (memcmp(t.data + start + 8, "LWO2", 4) != 0) {
        ShowMessageBox("Wrong File Format!", "Whassuuup??");
        t.wrongFormat = true;
        return Refuse(t, "its form type is not LWO2");
    }
    if (depth >= kMaxFormDepth) return Refuse(t, "FORMs nested too deep");
    size_t pos = start + 12;
    while (pos < end) {
        if (!ReadChunk(t, pos, end, depth + 1)) return false;
        pos += 8 + U32(t.data + pos + 4);
    }
    return true;
}

bool ReadPoints(LwoTables& t, size_t pos, size_t end) {
    // One point layer is supported; the vertex indices of a second layer
    // would need rebasing that the format subset does not define.
    if (t.layers > 0) return Refuse(t, "more than one point layer");
    t.layers++;
    size_t n = (end - pos) / 12;
    if (n > (size_t)kMaxMeshVertices) return Refuse(t, "more than 32767 points");
    t.points.resize(n * 3);
    for (size_t i = 0; i < n; i++) {
        const uint8_t* p = t.data + pos + 12 * i;
        // An infinite or NaN coordinate (all exponent bits set) would make
        // the mesh's triangles vanish or its normals NaN without a word.
        for (int c = 0; c < 3; c++)
            if ((U32(p + 4 * c) & 0x7F800000u) == 0x7F800000u)
                return Refuse(t, "a point that is not a finite number");
        t.points[3 * i] = F32(p);
        t.points[3 * i + 1] = -F32(p + 4);
        t.points[3 * i + 2] = F32(p + 8);
    }
    return true;
}

// FACE polygons, each as a fan of triangles around its first corner;
// polygons of fewer than three corners make no triangle.
bool ReadPolygons(LwoTables& t, size_t pos, size_t end) {
    if (end - pos < 4) return Refuse(t, "POLS without a type");
    if (t.layers == 0) return Refuse(t, "POLS before PNTS");
    if (memcmp(t.data + pos, "FACE", 4) != 0 || t.hasFaces) return true;
    t.hasFaces = true;
    int points = (int)(t.points.size() / 3);
    int polygons = 0;
    pos += 4;
    while (pos < end) {
        if (end - pos < 2) return Refuse(t, "polygon header past the end of POLS");
        int n = U16(t.data + pos) & 0x03FF;  // the top six bits are flags
        pos += 2;
        if ((end - pos) / 2 < (size_t)n) return Refuse(t, "polygon past the end of POLS");
        int first = 0, prev = 0;
        for (int k = 0; k < n; k++) {
            int v = U16(t.data + pos + 2 * k);
            if (v >= points) return Refuse(t, "vertex index beyond the point count");
            if (k == 0) first = v;
            if (k >= 2 && t.triangles.size() >= (size_t)kMaxMeshTriangles)
                return Refuse(t, kTooManyTriangles);
            if (k >= 2) t.triangles.push_back({{first, prev, v}, polygons});
            prev = v;
        }
        pos += 2 * (size_t)n;
        polygons++;
    }
    if (polygons > 0 && t.triangles.empty()) {
        ShowMessageBox("Yo.. Check Geometry! [3verts x poly]", "WASSSUUUPPP!!!");
        return Refuse(t, "no polygon with three or more corners");
    }
    t.polygonTotal += polygons;
    return true;
}

bool ReadTags(LwoTables& t, size_t pos, size_t end) {
    if (t.hasTags) return Refuse(t, "second TAGS chunk");
    t.hasTags = true;
    while (pos < end) {
        std::string s;
        if (!ReadS0(t, pos, end, s)) return false;
        if ((int)t.tags.size() >= kMaxTags) return Refuse(t, "more than 20 tags");
        t.tags.push_back(s);
    }
    return true;
}

bool ReadPolygonTags(LwoTables& t, size_t pos, size_t end) {
    if (end - pos < 4) return Refuse(t, "PTAG without a type");
    if (memcmp(t.data + pos, "SURF", 4) != 0) return true;
    unsigned bytes = (unsigned)(end - pos - 4);
    DebugLog("PTags: %u - %u\n", bytes, bytes / 4);
    if (t.hasPolygonTags) return true;  // only the first list assigns surfaces
    t.hasPolygonTags = true;
    for (unsigned i = 0; i < bytes / 4; i++) t.polygonTags.push_back(U16(t.data + pos + 4 + 4 * i + 2));
    return true;
}

bool ReadVertexMap(LwoTables& t, size_t pos, size_t end) {
    if (end - pos < 6) return Refuse(t, "VMAP without type and dimension");
    bool uv = memcmp(t.data + pos, "TXUV", 4) == 0;
    bool weight = memcmp(t.data + pos, "WGHT", 4) == 0;
    if (!uv && !weight) return true;
    int dim = U16(t.data + pos + 4);
    pos += 6;
    std::string name;
    if (!ReadS0(t, pos, end, name)) return false;
    size_t entryBytes = (size_t)dim * 4 + 2;
    unsigned count = (unsigned)((end - pos) / entryBytes);
    if (weight) {
        DebugLog("Mesh: %u\tWs:%u/%u\n", (unsigned)t.layers, count, count);
        return true;
    }
    if (dim != 2) return Refuse(t, "UV map whose dimension is not 2");
    if (t.layers == 0) return Refuse(t, "VMAP before PNTS");
    int points = (int)(t.points.size() / 3);
    LwoUVMap map;
    map.name = name;
    for (unsigned i = 0; i < count; i++) {
        const uint8_t* p = t.data + pos + entryBytes * i;
        int v = U16(p);
        if (v >= points) return Refuse(t, "UV entry for a vertex beyond the point count");
        map.entries.push_back({v, F32(p + 2), 1.0f - F32(p + 6)});
    }
    DebugLog("Mesh: %u\tUVs:%u/%u\n", (unsigned)t.layers, (unsigned)map.entries.size(), count);
    t.uvMaps.push_back(std::move(map));
    return true;
}

// First occurrence of a four-character tag in [pos, end), or end.
size_t FindTag(const LwoTables& t, size_t pos, size_t end, const char* tag) {
    for (; pos + 4 <= end; pos++)
        if (memcmp(t.data + pos, tag, 4) == 0) return pos;
    return end;
}

bool ReadSurface(LwoTables& t, size_t pos, size_t end) {
    if ((int)t.surfaces.size() >= kMaxSurfaces) return Refuse(t, "more than 20 surfaces");
    LwoSurface s;
    if (!ReadS0(t, pos, end, s.name)) return false;
    size_t vmap = FindTag(t, pos, end, "VMAP");
    if (vmap < end) {
        size_t at = vmap + 6;
        if (!ReadS0(t, at, end, s.uvMap)) return false;
    }
    size_t imag = FindTag(t, pos, end, "IMAG");
    if (imag < end) {
        if (end - imag < 8) return Refuse(t, "IMAG past the end of SURF");
        s.clip = U16(t.data + imag + 6);
    }
    t.surfaces.push_back(std::move(s));
    return true;
}

bool ReadClip(LwoTables& t, size_t pos, size_t end) {
    if (end - pos < 10) return Refuse(t, "CLIP too short for an index and a STIL");
    LwoClip c;
    c.index = U16(t.data + pos + 2);
    size_t at = pos + 10;
    if (!ReadS0(t, at, end, c.file)) return false;
    t.clips.push_back(std::move(c));
    return true;
}

// Reads the chunk at start, which must lie inside [start, limit).
bool ReadChunk(LwoTables& t, size_t start, size_t limit, int depth) {
    if (limit - start < 8) return Refuse(t, "chunk header past the end of its parent");
    uint32_t size = U32(t.data + start + 4);
    if (size > limit - start - 8) return Refuse(t, "chunk larger than its parent");
    if (size % 2) return Refuse(t, "chunk of odd size");
    const uint8_t* tag = t.data + start;
    size_t pos = start + 8, end = pos + size;
    if (!memcmp(tag, "FORM", 4)) return ReadForm(t, start, end, depth);
    if (!memcmp(tag, "PNTS", 4)) return ReadPoints(t, pos, end);
    if (!memcmp(tag, "POLS", 4)) return ReadPolygons(t, pos, end);
    if (!memcmp(tag, "TAGS", 4)) return ReadTags(t, pos, end);
    if (!memcmp(tag, "PTAG", 4)) return ReadPolygonTags(t, pos, end);
    if (!memcmp(tag, "VMAP", 4)) return ReadVertexMap(t, pos, end);
    if (!memcmp(tag, "SURF", 4)) return ReadSurface(t, pos, end);
    if (!memcmp(tag, "CLIP", 4)) return ReadClip(t, pos, end);
    return true;
}

// [SECTION] Mesh builder: the tables into the Mesh

// The part after the last '/', cut to the 19 characters of the record field.
void CopyImageName(char (&dest)[20], const std::string& path) {
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    snprintf(dest, sizeof(dest), "%.19s", base.c_str());
}

int Build(Mesh& mesh, LwoTables& t) {
    int vertexCount = (int)(t.points.size() / 3);
    int triangleCount = (int)t.triangles.size();
    if (vertexCount == 0 || triangleCount == 0) {
        Refuse(t, vertexCount == 0 ? "no points" : "no FACE triangles");
        return 0;
    }
    for (int tag : t.polygonTags)
        if (tag >= (int)t.tags.size()) {
            Refuse(t, "polygon tag beyond the tag table");
            return 0;
        }

    mesh.vertexCount = vertexCount;
    mesh.triangleCount = triangleCount;
    mesh.surfaceCount = (int)t.surfaces.size();
    mesh.frameCount = 1;
    mesh.frames = new MeshVertex*[1]();  // null until filled: a failed allocation is released cleanly
    mesh.frames[0] = new MeshVertex[vertexCount]();
    mesh.triangles = new MeshTriangle[triangleCount]();
    MeshVertex* verts = mesh.frames[0];
    for (int i = 0; i < vertexCount; i++)
        memcpy(verts[i].position, &t.points[3 * i], sizeof(verts[i].position));
    for (int j = 0; j < triangleCount; j++)
        for (int k = 0; k < 3; k++) mesh.triangles[j].index[k] = (int16_t)t.triangles[j].index[k];
    mesh.ComputeNormals();

    // The surface of each triangle, through its polygon's tag.
    std::vector<int> surfaceOf(triangleCount, -1);
    for (int j = 0; j < triangleCount; j++) {
        int polygon = t.triangles[j].polygon;
        if (polygon >= (int)t.polygonTags.size()) continue;
        const std::string& tag = t.tags[t.polygonTags[polygon]];
        for (size_t s = 0; s < t.surfaces.size(); s++)
            if (t.surfaces[s].name == tag) {
                surfaceOf[j] = (int)s;
                break;
            }
    }

    std::map<const LwoUVMap*, std::vector<int>> firstEntryOf;
    for (int s = 0; s < mesh.surfaceCount; s++) {
        const LwoUVMap* map = nullptr;
        if (!t.surfaces[s].uvMap.empty())
            for (const LwoUVMap& m : t.uvMaps)
                if (m.name == t.surfaces[s].uvMap) {
                    map = &m;
                    break;
                }
        // The map's first entry for each vertex, found in one pass over the
        // map instead of a search per triangle corner.
        if (map && !map->entries.empty() && !firstEntryOf.count(map)) {
            std::vector<int>& first = firstEntryOf[map];
            first.assign((size_t)vertexCount, 0);  // no entry: entry 0 serves
            std::vector<bool> seen((size_t)vertexCount, false);
            for (size_t e = 0; e < map->entries.size(); e++) {
                int v = map->entries[e].vertex;
                if (!seen[v]) seen[v] = true, first[v] = (int)e;
            }
        }
        int count = 0;
        for (int j = 0; j < triangleCount; j++) count += surfaceOf[j] == s;
        mesh.surfaceTriangleCount[s] = count;
        mesh.surfaceTriangles[s] = count ? new int[count] : nullptr;
        int n = 0;
        for (int j = 0; j < triangleCount; j++) {
            if (surfaceOf[j] != s) continue;
            mesh.surfaceTriangles[s][n++] = j;
            // A map without entries gives no coordinates (there is no entry 0
            // to fall back on).
            if (!map || map->entries.empty()) continue;
            MeshTriangle& tri = mesh.triangles[j];
            const std::vector<int>& first = firstEntryOf[map];
            for (int k = 0; k < 3; k++) {
                const LwoUV* e = &map->entries[(size_t)first[tri.index[k]]];
                tri.u[k] = e->u;
                tri.v[k] = e->v;
            }
        }
    }

    for (const LwoUVMap& m : t.uvMaps) {
        if (strncmp(m.name.c_str(), "Lightmap", 8) != 0) continue;
        for (const LwoUV& e : m.entries) {
            verts[e.vertex].s = e.u;
            verts[e.vertex].t = e.v;
        }
    }

    for (int s = 0; s < mesh.surfaceCount; s++) {
        mesh.surfaceImage[s][0] = 0;
        for (const LwoClip& c : t.clips)
            if (c.index == t.surfaces[s].clip) {
                CopyImageName(mesh.surfaceImage[s], c.file);
                break;
            }
    }
    return 1;
}

}  // namespace

// [SECTION] Mesh::LoadLWO2

int Mesh::LoadLWO2(MemFile file, LWO2Summary* summary) {
    ReleaseGeometry();
    if (file.size <= 0 || !file.data) {
        FreeMemFile(file);
        return 0;
    }
    LwoTables t;
    t.data = file.data;
    t.size = (size_t)file.size;
    int built = 0;
    // The tables of a large file may not fit in memory: that refuses the
    // file like any other fault instead of ending the program.
    try {
        bool ok = ReadChunk(t, 0, t.size, 0);
        built = ok ? Build(*this, t) : 0;
    } catch (const std::bad_alloc&) {
        ReleaseGeometry();
        Refuse(t, "out of memory");
    }
    if (t.refusal) {
        fprintf(stderr, "LWO2 %s refused: %s\n", file.name[0] ? file.name : "(no name)", t.refusal);
        fflush(stderr);
    }
    if (summary) {
        *summary = LWO2Summary();
        summary->points = (int)(t.points.size() / 3);
        summary->polygons = t.polygonTotal;
        for (size_t s = 0; s < t.surfaces.size() && s < (size_t)kMaxSurfaces; s++) {
            snprintf(summary->surfaceName[s], sizeof(summary->surfaceName[s]), "%s",
                     t.surfaces[s].name.c_str());
            snprintf(summary->uvMapName[s], sizeof(summary->uvMapName[s]), "%s",
                     t.surfaces[s].uvMap.c_str());
        }
    }
    FreeMemFile(file);
    if (!built) {
        ReleaseGeometry();
        return 0;
    }
    return 1;
}
