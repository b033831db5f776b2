// The LWO2 loader: real files from the corpus, small files made with our
// writer, and damaged files that must be refused whole.
#include <cmath>
#include <cstring>
#include <random>

#include "base/debug_log.h"
#include "tests/scene_test_util.h"

namespace {

class LWO2Test : public SceneTest {};

MemFile CorpusFile(const std::string& name) {
    std::string path = CorpusDir() + "/lwo2/" + name;
    FILE* f = fopen(path.c_str(), "rb");
    std::string bytes;
    if (f) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.append(buf, n);
        fclose(f);
    }
    return MakeMemFile(name.substr(0, 31), bytes);
}

// Every vertex index in range, every face and vertex normal unit length
// (or zero for a vertex no triangle uses), surface lists ascending.
void ExpectConsistent(const Mesh& mesh, bool checkNormals = true) {
    ASSERT_EQ(mesh.frameCount, 1);
    for (int j = 0; j < mesh.triangleCount; j++)
        for (int k = 0; k < 3; k++) {
            ASSERT_GE(mesh.triangles[j].index[k], 0);
            ASSERT_LT(mesh.triangles[j].index[k], mesh.vertexCount);
        }
    for (int i = 0; i < mesh.vertexCount && checkNormals; i++) {
        const float* n = mesh.frames[0][i].normal;
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len != 0) {
            EXPECT_NEAR(len, 1.0f, 1e-4f) << "vertex " << i;
        }
    }
    for (int s = 0; s < mesh.surfaceCount; s++)
        for (int i = 1; i < mesh.surfaceTriangleCount[s]; i++)
            EXPECT_LT(mesh.surfaceTriangles[s][i - 1], mesh.surfaceTriangles[s][i]);
}

struct CorpusCase {
    const char* file;
    int points;     // 0: refused
    int triangles;  // a fan of every polygon: sum of (corners - 2), from the corpus index
};

// Triangle counts come from the corpus index's corner histograms, e.g.
// earth: 48 triangles + 240 quads x 2 = 528; box5-ngon: 5 x 2 + 2 x 3 = 16.
const CorpusCase kCorpus[] = {
    {"rifle.lwo", 337, 572},
    {"boxuv.lwo", 24, 12},
    {"uvtest.lwo", 64, 32},
    {"box_2uv_1unused.lwo", 8, 12},
    {"earth_uv_cylindrical_y.lwo", 266, 528},
    {"earth_planar_x.lwo", 266, 528},
    {"sphere_with_mat_gloss_10pc.lwo", 266, 528},
    {"concave_polygon.lwo", 64, 64},
    {"nonplanar_polygon.lwo", 18, 16},
    {"concave_self_intersecting.lwo", 14, 12},
    {"ModoExport_vertNormals.lwo", 266, 528},
    {"UglyVertexColors.lwo", 1628, 288 + 1446 * 2 + 22},
    {"transparency.lwo", 274, 48 + 246 * 2},
    {"CellShader.lwo", 16, 24},
    {"simple_cube.lwo", 8, 12},
    {"box5-ngon.lwo", 10, 16},
    // Refused: several point layers, patches only (no FACE), other formats, empty.
    {"hierarchy.lwo", 0, 0},
    {"Subdivision.lwo", 0, 0},
    {"LWOB_sphere_with_mat_gloss_10pc.lwo", 0, 0},
    {"LWO3_box0.lwo", 0, 0},
    {"invalid_empty.lwo", 0, 0},
};

TEST_F(LWO2Test, CorpusFilesLoadOrAreRefusedCleanly) {
    REQUIRE_CORPUS();
    for (const CorpusCase& c : kCorpus) {
        SCOPED_TRACE(c.file);
        Mesh mesh;
        LWO2Summary info;
        int ok = mesh.LoadLWO2(CorpusFile(c.file), &info);
        EXPECT_EQ(ok, c.points > 0 ? 1 : 0);
        if (!ok) {
            EXPECT_EQ(mesh.vertexCount, 0);
            EXPECT_EQ(mesh.triangleCount, 0);
            EXPECT_EQ(mesh.frames, nullptr);
            EXPECT_EQ(mesh.triangles, nullptr);
            continue;
        }
        EXPECT_EQ(info.points, c.points);
        EXPECT_EQ(mesh.vertexCount, c.points);
        EXPECT_EQ(mesh.triangleCount, c.triangles);
        ExpectConsistent(mesh);
    }
}

TEST_F(LWO2Test, RifleKeepsItsSurfaceImageWithoutDirectories) {
    REQUIRE_CORPUS();
    Mesh mesh;
    ASSERT_EQ(mesh.LoadLWO2(CorpusFile("rifle.lwo")), 1);
    ASSERT_EQ(mesh.surfaceCount, 1);
    EXPECT_STREQ(mesh.surfaceImage[0], "m_rifl.bmp");  // STIL "../../3DS/m_rifl.bmp"
    EXPECT_EQ(mesh.surfaceTriangleCount[0], 572);
}

TEST_F(LWO2Test, BoxUVTrianglesGetTheirCornerCoordinates) {
    REQUIRE_CORPUS();
    Mesh mesh;
    ASSERT_EQ(mesh.LoadLWO2(CorpusFile("boxuv.lwo")), 1);
    EXPECT_STREQ(mesh.surfaceImage[0], "boxuv.png");
    bool anyNonZero = false;
    for (int j = 0; j < mesh.triangleCount; j++)
        for (int k = 0; k < 3; k++) {
            EXPECT_GE(mesh.triangles[j].u[k], 0.0f);
            EXPECT_LE(mesh.triangles[j].u[k], 1.0f);
            EXPECT_GE(mesh.triangles[j].v[k], 0.0f);
            EXPECT_LE(mesh.triangles[j].v[k], 1.0f);
            anyNonZero = anyNonZero || mesh.triangles[j].u[k] != 0 || mesh.triangles[j].v[k] != 0;
        }
    EXPECT_TRUE(anyNonZero);
}

TEST_F(LWO2Test, OtherFormatsShowTheWrongFormatBox) {
    REQUIRE_CORPUS();
    for (const char* name : {"LWOB_sphere_with_mat_gloss_10pc.lwo", "LWO3_box0.lwo"}) {
        Mesh mesh;
        testing::internal::CaptureStderr();
        int ok = mesh.LoadLWO2(CorpusFile(name));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 0) << name;
        EXPECT_NE(err.find("Wrong File Format!"), std::string::npos) << name;
        EXPECT_NE(err.find("Whassuuup??"), std::string::npos) << name;
    }
    Mesh empty;
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.LoadLWO2(CorpusFile("invalid_empty.lwo")), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The cube of 24 points: every corner position gets the normalised average
// of the face normals of all triangle corners at that position.
TEST_F(LWO2Test, CubeCornersShareTheAverageOfTheirFaces) {
    LWO2Model model = CubeModel();
    static const float kAxis[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    Mesh mesh;
    ASSERT_EQ(mesh.LoadLWO2(BytesFile("cube.lwo", WriteLWO2(model))), 1);
    ASSERT_EQ(mesh.vertexCount, 24);
    ASSERT_EQ(mesh.triangleCount, 12);
    // Fan (a, b, c, d) -> (a, b, c), (a, c, d): corners 0 and 2 of a face are
    // used by two triangles, corners 1 and 3 by one.
    for (int q = 0; q < 24; q++) {
        const auto& pq = model.points[q];
        float sum[3] = {0, 0, 0};
        for (int p = 0; p < 24; p++) {
            if (model.points[p] != pq) continue;
            int face = p / 4, corner = p % 4;
            float weight = corner % 2 == 0 ? 2.0f : 1.0f;
            for (int i = 0; i < 3; i++) sum[i] += weight * kAxis[face][i];
        }
        float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(mesh.frames[0][q].normal[i], sum[i] / len, 1e-6f) << q << " " << i;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(mesh.frames[0][q].position[i], pq[i]);
    }
    for (int j = 0; j < 12; j++)
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(mesh.triangles[j].normal[i], kAxis[j / 2][i]) << j;
}

// The vertex normals by their definition: for each vertex, every corner of
// every triangle whose position equals the vertex's, in triangle order.
std::vector<float> ReferenceVertexNormals(const Mesh& mesh) {
    std::vector<float> out;
    const MeshVertex* v = mesh.frames[0];
    for (int q = 0; q < mesh.vertexCount; q++) {
        const float* pq = v[q].position;
        float sum[3] = {0, 0, 0};
        int count = 0;
        for (int j = 0; j < mesh.triangleCount; j++)
            for (int k = 0; k < 3; k++) {
                const float* pk = v[mesh.triangles[j].index[k]].position;
                if (pk[0] == pq[0] && pk[1] == pq[1] && pk[2] == pq[2]) {
                    for (int i = 0; i < 3; i++) sum[i] += mesh.triangles[j].normal[i];
                    count++;
                }
            }
        float n[3] = {0, 0, 0};
        if (count) {
            for (int i = 0; i < 3; i++) sum[i] /= (float)count;
            float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            for (int i = 0; i < 3; i++) n[i] = len != 0 ? sum[i] / len : sum[i];
        }
        out.insert(out.end(), n, n + 3);
    }
    return out;
}

void ExpectReferenceNormals(const Mesh& mesh) {
    std::vector<float> want = ReferenceVertexNormals(mesh);
    for (int q = 0; q < mesh.vertexCount; q++)
        EXPECT_EQ(memcmp(mesh.frames[0][q].normal, &want[3 * q], 3 * sizeof(float)), 0)
            << "vertex " << q << ": " << mesh.frames[0][q].normal[0] << " vs " << want[3 * q];
}

TEST_F(LWO2Test, VertexNormalsMatchTheirDefinitionBitForBit) {
    // Seams at +0 and -0 (equal positions), a point far out (a NaN point
    // is refused, see PointsThatAreNotFiniteAreRefusedWithTheirLine), an
    // unused vertex, and a degenerate triangle with a zero face normal.
    LWO2Model m;
    m.points = {{0, 0, 0}, {1, 0, 0},  {0, 1, 0},    {-0.0f, 0, 0}, {0, 0, 1},
                {1, 1, 1}, {1e30f, 0, 0}, {5, 5, 5}, {2, 0, 0},     {3, 0, 0}};
    m.polygons = {{{0, 1, 2}, 0}, {{3, 2, 4}, 0}, {{1, 5, 2}, 0},
                  {{6, 1, 4}, 0}, {{0, 8, 9}, 0}, {{4, 5, 3}, 0}};
    m.surfaces.push_back({"s", "", ""});
    Mesh mesh;
    ASSERT_EQ(mesh.LoadLWO2(BytesFile("seams.lwo", WriteLWO2(m))), 1);
    ExpectReferenceNormals(mesh);
    EXPECT_EQ(mesh.frames[0][7].normal[0], 0.0f);  // unused
    EXPECT_EQ(memcmp(mesh.frames[0][0].normal, mesh.frames[0][3].normal, 12), 0);
    if (CorpusDir().empty()) return;
    for (const char* name : {"rifle.lwo", "UglyVertexColors.lwo", "earth_uv_cylindrical_y.lwo",
                             "concave_polygon.lwo"}) {
        Mesh real;
        ASSERT_EQ(real.LoadLWO2(CorpusFile(name)), 1) << name;
        SCOPED_TRACE(name);
        ExpectReferenceNormals(real);
    }
}

TEST_F(LWO2Test, FansKeepEachCornersUVsAndSkipShortPolygons) {
    LWO2Model m;
    for (int i = 0; i < 5; i++) {
        float a = (float)i * 1.2566f;
        m.points.push_back({std::cos(a), std::sin(a), 0});
    }
    m.points.push_back({0, 0, 1});
    m.polygons.push_back({{0, 5}, 1});             // two corners: skipped
    m.polygons.push_back({{0, 1, 2, 3, 4}, 0});  // pentagon: three triangles
    m.polygons.push_back({{3}, 1});                // one corner: skipped
    m.polygons.push_back({{0, 1, 5}, 1});          // triangle of the second surface
    LWO2UVMap uv{"uv", {}};
    for (int i = 0; i < 6; i++) uv.entries.push_back({i, 0.125f * i, 0.0625f * (i + 1)});
    m.uvMaps.push_back(uv);
    m.surfaces.push_back({"pent", "uv", ""});
    m.surfaces.push_back({"tri", "uv", ""});
    Mesh mesh;
    testing::internal::CaptureStderr();
    ASSERT_EQ(mesh.LoadLWO2(BytesFile("pent.lwo", WriteLWO2(m))), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no box for short polygons
    ASSERT_EQ(mesh.triangleCount, 4);
    const int expected[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 1, 5}};
    for (int j = 0; j < 4; j++)
        for (int k = 0; k < 3; k++) {
            int v = expected[j][k];
            EXPECT_EQ(mesh.triangles[j].index[k], v);
            EXPECT_FLOAT_EQ(mesh.triangles[j].u[k], 0.125f * v);
            EXPECT_NEAR(mesh.triangles[j].v[k], 0.0625f * (v + 1), 1e-6f);
        }
    // Surfaces follow the polygons' tags even across the skipped polygons.
    ASSERT_EQ(mesh.surfaceTriangleCount[0], 3);
    ASSERT_EQ(mesh.surfaceTriangleCount[1], 1);
    EXPECT_EQ(mesh.surfaceTriangles[0][0], 0);
    EXPECT_EQ(mesh.surfaceTriangles[0][2], 2);
    EXPECT_EQ(mesh.surfaceTriangles[1][0], 3);
}

TEST_F(LWO2Test, OnlyShortPolygonsIsRefusedWithTheGeometryBox) {
    LWO2Model m = TriangleModel();
    m.polygons = {{{0, 1}, 0}, {{2}, 0}};
    Mesh mesh;
    testing::internal::CaptureStderr();
    EXPECT_EQ(mesh.LoadLWO2(BytesFile("short.lwo", WriteLWO2(m))), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Yo.. Check Geometry! [3verts x poly]"), std::string::npos);
    EXPECT_NE(err.find("WASSSUUUPPP!!!"), std::string::npos);
    EXPECT_EQ(mesh.triangles, nullptr);
}

TEST_F(LWO2Test, LightmapCoordinatesComeOnlyFromMapsNamedLightmap) {
    LWO2Model m = TriangleModel();
    m.uvMaps.push_back({"lightmap02", {{0, 0.9f, 0.9f}, {1, 0.9f, 0.9f}, {2, 0.9f, 0.9f}}});
    m.uvMaps.push_back({"Lightmap02", {{1, 0.25f, 0.75f}, {2, 0.5f, 0.125f}}});
    Mesh mesh;
    ASSERT_EQ(mesh.LoadLWO2(BytesFile("lm.lwo", WriteLWO2(m))), 1);
    const MeshVertex* v = mesh.frames[0];
    EXPECT_EQ(v[0].s, 0.0f);  // no "Lightmap" entry: left at 0
    EXPECT_EQ(v[0].t, 0.0f);
    EXPECT_FLOAT_EQ(v[1].s, 0.25f);
    EXPECT_NEAR(v[1].t, 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(v[2].s, 0.5f);
    EXPECT_NEAR(v[2].t, 0.125f, 1e-6f);
    // The surface names no UV map: its triangle gets no coordinates.
    for (int k = 0; k < 3; k++) EXPECT_EQ(mesh.triangles[0].u[k], 0.0f);
}

TEST_F(LWO2Test, ImageNamesLoseTheirDirectories) {
    struct Case {
        const char* stil;
        const char* image;
    } cases[] = {
        {"images/wall.png", "wall.png"},
        {"wall.png", "wall.png"},
        {"images\\wall.png", "images\\wall.png"},  // backslashes are not separators
        {"a/b/c/", ""},
        {"textures/a_very_long_image_name.png", "a_very_long_image_n"},  // cut to 19
    };
    for (const Case& c : cases) {
        LWO2Model m = TriangleModel();
        m.surfaces[0].image = c.stil;
        Mesh mesh;
        ASSERT_EQ(mesh.LoadLWO2(BytesFile("img.lwo", WriteLWO2(m))), 1) << c.stil;
        EXPECT_STREQ(mesh.surfaceImage[0], c.image) << c.stil;
    }
}

TEST_F(LWO2Test, UVLookupFallsBackToEntryZeroAndFirstMapOfANameServes) {
    LWO2Model m = TriangleModel();
    m.surfaces[0].uvMap = "uv";
    m.uvMaps.push_back({"uv", {{1, 0.5f, 0.5f}, {2, 0.25f, 0.5f}}});  // vertex 0 missing
    m.uvMaps.push_back({"uv", {{0, 0.75f, 0.75f}, {1, 0.75f, 0.75f}, {2, 0.75f, 0.75f}}});
    Mesh mesh;
    ASSERT_EQ(mesh.LoadLWO2(BytesFile("uv.lwo", WriteLWO2(m))), 1);
    EXPECT_FLOAT_EQ(mesh.triangles[0].u[0], 0.5f);  // entry 0 of the first map
    EXPECT_FLOAT_EQ(mesh.triangles[0].u[1], 0.5f);
    EXPECT_FLOAT_EQ(mesh.triangles[0].u[2], 0.25f);
}

TEST_F(LWO2Test, DebugLinesGoToTheDebugChannel) {
    Mesh mesh;
    DebugLogEnabled = 1;
    testing::internal::CaptureStderr();
    int ok = mesh.LoadLWO2(BytesFile("cube.lwo", WriteLWO2(CubeModel())));
    std::string err = testing::internal::GetCapturedStderr();
    DebugLogEnabled = 0;
    ASSERT_EQ(ok, 1);
    EXPECT_NE(err.find("Mesh: 1\tUVs:24/24\n"), std::string::npos) << err;
    EXPECT_NE(err.find("PTags: 24 - 6\n"), std::string::npos) << err;
}

// --- refusals -----------------------------------------------------------------

uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (24 - 8 * i));
}
// Offset of the first chunk with this tag inside the FORM.
size_t FindChunk(const std::vector<uint8_t>& b, const char* tag) {
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + GetU32(b, at + 4))
        if (memcmp(&b[at], tag, 4) == 0) return at;
    return 0;
}

// Damaged points may be infinite or NaN, so random damage only checks the
// indices.
int LoadBytes(const std::vector<uint8_t>& bytes, bool checkNormals = true) {
    Mesh mesh;
    int ok = mesh.LoadLWO2(BytesFile("bad.lwo", bytes));
    if (!ok) {
        EXPECT_EQ(mesh.frames, nullptr);
        EXPECT_EQ(mesh.triangleCount, 0);
    } else {
        ExpectConsistent(mesh, checkNormals);
    }
    return ok;
}

TEST_F(LWO2Test, EveryTruncationIsRefused) {
    std::vector<uint8_t> good = WriteLWO2(CubeModel());
    ASSERT_EQ(LoadBytes(good), 1);
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_EQ(LoadBytes(cut), 0) << n;
    }
}

TEST_F(LWO2Test, DamagedFieldsAreRefused) {
    std::vector<uint8_t> good = WriteLWO2(CubeModel());
    struct Damage {
        const char* what;
        void (*apply)(std::vector<uint8_t>&);
    } damages[] = {
        {"chunk larger than the form",
         [](std::vector<uint8_t>& b) { PutU32(b, FindChunk(b, "PNTS") + 4, 0x7FFFFFF0u); }},
        {"odd chunk size",
         [](std::vector<uint8_t>& b) {
             size_t at = FindChunk(b, "PNTS");
             PutU32(b, at + 4, GetU32(b, at + 4) - 1);
         }},
        {"vertex index beyond the points",
         [](std::vector<uint8_t>& b) {
             size_t at = FindChunk(b, "POLS") + 8 + 4 + 2;  // first index of polygon 0
             b[at] = 0x00, b[at + 1] = 24;
         }},
        {"4-byte vertex index",
         [](std::vector<uint8_t>& b) {
             size_t at = FindChunk(b, "POLS") + 8 + 4 + 2;
             b[at] = 0xFF, b[at + 1] = 0x00;
         }},
        {"polygon corner count past the chunk",
         [](std::vector<uint8_t>& b) {
             size_t at = FindChunk(b, "POLS") + 8 + 4;
             b[at] = 0x03, b[at + 1] = 0xFF;
         }},
        {"tag number beyond the tags",
         [](std::vector<uint8_t>& b) {
             size_t at = FindChunk(b, "PTAG") + 8 + 4 + 2;
             b[at] = 0, b[at + 1] = 1;
         }},
        {"UV entry for a missing vertex",
         [](std::vector<uint8_t>& b) {
             size_t at = FindChunk(b, "VMAP") + 8 + 6 + 4;  // "uv\0\0", then entry 0
             b[at] = 0x7F, b[at + 1] = 0x00;
         }},
        {"tag string without its NUL",
         [](std::vector<uint8_t>& b) {
             size_t at = FindChunk(b, "TAGS") + 8;  // "cube" NUL NUL
             b[at + 4] = 'x', b[at + 5] = 'y';
         }},
        {"top-level chunk is not a FORM",
         [](std::vector<uint8_t>& b) { memcpy(&b[0], "LIST", 4); }},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good;
        d.apply(bad);
        EXPECT_EQ(LoadBytes(bad), 0) << d.what;
    }
}

// A point with an infinite or NaN coordinate would make its triangles
// vanish (or its normals NaN) without a word: the file is refused with the
// mesh refusal line, wherever the point and whichever coordinate. The
// largest finite values still load.
TEST_F(LWO2Test, PointsThatAreNotFiniteAreRefusedWithTheirLine) {
    std::vector<uint8_t> good = WriteLWO2(CubeModel());
    size_t pnts = FindChunk(good, "PNTS") + 8;
    size_t points = GetU32(good, pnts - 4) / 12;
    ASSERT_GE(points, 8u);
    struct Case {
        uint32_t bits;
        size_t point;
        int coordinate;
        int loads;
    } cases[] = {
        {0x7F800000u, 0, 0, 0},           // +infinity
        {0xFF800000u, points - 1, 2, 0},  // -infinity
        {0x7FC00000u, 3, 1, 0},           // quiet NaN
        {0xFFFFFFFFu, points - 1, 0, 0},  // NaN, every bit set
        {0x7F800001u, 0, 1, 0},           // signalling NaN
        {0x7F7FFFFFu, 0, 0, 1},           // the largest finite float
        {0xFF7FFFFFu, points - 1, 2, 1},  // and its negative
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, pnts + 12 * c.point + 4 * c.coordinate, c.bits);
        testing::internal::CaptureStderr();
        Mesh mesh;
        int ok = mesh.LoadLWO2(BytesFile("bad.lwo", bytes));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.loads) << std::hex << c.bits;
        if (c.loads) {
            EXPECT_EQ(err, "") << std::hex << c.bits;
        } else {
            EXPECT_EQ(err, "LWO2 bad.lwo refused: a point that is not a finite number\n")
                << std::hex << c.bits;
            EXPECT_EQ(mesh.frames, nullptr);
        }
    }
}

TEST_F(LWO2Test, SurfaceAndTagLimitsAreTwenty) {
    for (int surfaces : {20, 21}) {
        LWO2Model m = TriangleModel();
        m.surfaces.clear();
        for (int s = 0; s < surfaces; s++) m.surfaces.push_back({"s" + std::to_string(s), "", ""});
        m.polygons[0].surface = surfaces - 1;
        Mesh mesh;
        EXPECT_EQ(mesh.LoadLWO2(BytesFile("many.lwo", WriteLWO2(m))), surfaces <= 20 ? 1 : 0)
            << surfaces;
        if (surfaces == 20) {
            EXPECT_EQ(mesh.surfaceTriangleCount[19], 1);
        }
    }
}

TEST_F(LWO2Test, MoreThan32767PointsIsRefused) {
    for (int n : {32767, 32768}) {
        LWO2Model m = TriangleModel();
        m.points.resize((size_t)n, {0, 0, 0});
        Mesh mesh;
        EXPECT_EQ(mesh.LoadLWO2(BytesFile("big.lwo", WriteLWO2(m))), n <= 32767 ? 1 : 0) << n;
    }
}

// Random damage anywhere: the loader either refuses the file or builds a
// consistent mesh, and never reads outside the data (ASan watches).
TEST_F(LWO2Test, RandomDamageNeverBreaksTheLoader) {
    std::vector<uint8_t> good = WriteLWO2(CubeModel());
    std::mt19937 rng(1234);
    int loaded = 0;
    testing::internal::CaptureStderr();  // the boxes of damaged form types
    for (int round = 0; round < 3000; round++) {
        std::vector<uint8_t> bad = good;
        int flips = 1 + (int)(rng() % 4);
        for (int i = 0; i < flips; i++) bad[rng() % bad.size()] = (uint8_t)rng();
        loaded += LoadBytes(bad, false);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(loaded, 0);  // damage inside values still gives a mesh
}

// A polygon takes its surface from the first PTAG SURF list and, through
// its tag string, from the first surface of that name. Each row adds one
// way for a later entry to compete; the earlier one must win.
TEST_F(LWO2Test, FirstTagListAndFirstSurfaceOfANameWin) {
    struct Row {
        const char* what;
        bool secondList;     // a second PTAG SURF list with the tags swapped
        bool repeatedName;   // a third surface named like the first
    } rows[] = {
        {"one list, distinct names", false, false},
        {"second tag list", true, false},
        {"surface name repeated", false, true},
        {"both", true, true},
    };
    for (const Row& r : rows) {
        LWO2Model m;
        m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        m.polygons.push_back({{0, 1, 2}, 0});
        m.polygons.push_back({{1, 3, 2}, 1});
        m.surfaces.push_back({"a", "", ""});
        m.surfaces.push_back({"b", "", ""});
        if (r.repeatedName) {
            m.surfaces.push_back({"a", "", ""});
            m.polygons.push_back({{0, 3, 2}, 2});  // tag 2 reads "a": surface 0
        }
        std::vector<uint8_t> bytes = WriteLWO2(m);
        if (r.secondList) {
            // A copy of the PTAG chunk with every tag number changed to
            // another surface's, right after the first.
            size_t at = FindChunk(bytes, "PTAG");
            ASSERT_NE(at, 0u);
            size_t size = 8 + GetU32(bytes, at + 4);
            std::vector<uint8_t> copy(bytes.begin() + (long)at, bytes.begin() + (long)(at + size));
            for (size_t e = 12; e + 4 <= copy.size(); e += 4) copy[e + 3] = copy[e + 3] == 1 ? 0 : 1;
            bytes.insert(bytes.begin() + (long)(at + size), copy.begin(), copy.end());
            PutU32(bytes, 4, GetU32(bytes, 4) + (uint32_t)size);
        }
        Mesh mesh;
        ASSERT_EQ(mesh.LoadLWO2(BytesFile("tags.lwo", bytes)), 1) << r.what;
        ASSERT_EQ(mesh.surfaceCount, r.repeatedName ? 3 : 2) << r.what;
        std::vector<int> first(mesh.surfaceTriangles[0], mesh.surfaceTriangles[0] + mesh.surfaceTriangleCount[0]);
        std::vector<int> second(mesh.surfaceTriangles[1], mesh.surfaceTriangles[1] + mesh.surfaceTriangleCount[1]);
        EXPECT_EQ(first, r.repeatedName ? std::vector<int>({0, 2}) : std::vector<int>({0})) << r.what;
        EXPECT_EQ(second, std::vector<int>({1})) << r.what;
        if (r.repeatedName) {
            EXPECT_EQ(mesh.surfaceTriangleCount[2], 0) << r.what;
        }
    }
}

}  // namespace
