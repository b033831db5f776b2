// Meshes and what bounds them: the LWO2 loader's reasons on stderr (a
// damaged mesh is told from a missing one without the debug channel), the
// triangle limit of a mesh file, and DrawMesh stopping once the frame's
// polygon pool is full.
#include <cstring>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "render3d/polygons.h"
#include "render3d/renderer.h"
#include "base/debug_log.h"
#include "tests/scene_test_util.h"

namespace {

class MeshBoundTest : public SceneTest {};

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

// Offset of the first chunk with this tag inside the FORM.
size_t ChunkAt(const std::vector<uint8_t>& b, const char* tag) {
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + ReadU32(b, at + 4))
        if (memcmp(&b[at], tag, 4) == 0) return at;
    return 0;
}

// Loads with the debug channel off; returns what went to stderr.
std::string LoadQuietly(const std::string& name, const std::vector<uint8_t>& bytes, int* ok) {
    int saved = DebugLogEnabled;
    DebugLogEnabled = 0;
    Mesh mesh;
    testing::internal::CaptureStderr();
    *ok = mesh.LoadLWO2(BytesFile(name, bytes));
    std::string err = testing::internal::GetCapturedStderr();
    DebugLogEnabled = saved;
    return err;
}

TEST_F(MeshBoundTest, EveryRefusalPrintsTheFileAndTheReason) {
    std::vector<uint8_t> good = WriteLWO2(CubeModel());
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        const char* line;  // the last line on stderr
    } cases[] = {
        {"index beyond the points",
         [](std::vector<uint8_t>& b) {
             size_t at = ChunkAt(b, "POLS") + 8 + 4 + 2;
             b[at] = 0x00, b[at + 1] = 24;
         },
         "LWO2 cube.lwo refused: vertex index beyond the point count\n"},
        {"chunk past the form",
         [](std::vector<uint8_t>& b) {
             size_t at = ChunkAt(b, "PNTS") + 4;
             b[at] = 0x7F;
         },
         "LWO2 cube.lwo refused: chunk larger than its parent\n"},
        {"other form type", [](std::vector<uint8_t>& b) { memcpy(&b[8], "LWOB", 4); },
         "LWO2 cube.lwo refused: its form type is not LWO2\n"},
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); },
         "LWO2 cube.lwo refused: chunk larger than its parent\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        int ok = 1;
        std::string err = LoadQuietly("cube.lwo", bad, &ok);
        EXPECT_EQ(ok, 0) << c.what;
        ASSERT_GE(err.size(), strlen(c.line)) << c.what << ": " << err;
        EXPECT_EQ(err.substr(err.size() - strlen(c.line)), c.line) << c.what << ": " << err;
    }
    // A good mesh, and a missing (empty) one, print nothing.
    int ok = 0;
    EXPECT_EQ(LoadQuietly("cube.lwo", good, &ok), "");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(LoadQuietly("gone.lwo", {}, &ok), "");
    EXPECT_EQ(ok, 0);
}

// Polygons are fanned into triangles: the count that matters is the
// triangles'. A file past the limit is refused before its triangles are
// kept, however many corners its polygons claim.
TEST_F(MeshBoundTest, MeshFilesPastTheTriangleLimitAreRefused) {
    ASSERT_EQ(kMaxMeshTriangles, 65536);
    struct Case {
        int polygons, corners;
        int ok;
    } cases[] = {
        {65536, 3, 1},    // exactly the limit
        {65537, 3, 0},    // one more
        {64, 1023, 1},    // 64 x 1021 = 65344
        {65, 1023, 0},    // 66365
        {2000, 1023, 0},  // 2 million triangles
    };
    for (const Case& c : cases) {
        LWO2Model m;
        for (int i = 0; i < c.corners; i++) m.points.push_back({(float)i, (float)(i % 7), 0});
        LWO2Polygon poly;
        for (int i = 0; i < c.corners; i++) poly.vertices.push_back(i);
        m.polygons.assign((size_t)c.polygons, poly);
        m.surfaces.push_back({"s", "", ""});
        int ok = -1;
        std::string err = LoadQuietly("big.lwo", WriteLWO2(m), &ok);
        EXPECT_EQ(ok, c.ok) << c.polygons << " x " << c.corners;
        if (!c.ok) {
            EXPECT_EQ(err, "LWO2 big.lwo refused: more than 65536 triangles\n")
                << c.polygons << " x " << c.corners;
        }
    }
}

// The pipeline on a private Screen.
class PoolTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        saved_ = Screen;
        Screen = AllocImage(64, 48);
        InitRenderer();
    }
    void TearDown() override {
        FreeImage(Screen);
        Screen = saved_;
        InitRenderer();
        SceneTest::TearDown();
    }

private:
    Image saved_;
};

// A mesh of more triangles than the pool holds: DrawMesh fills the pool and
// submits nothing after it; the vertex the pipeline saw last is the third
// corner of the pool's last triangle, not of the mesh's last.
TEST_F(PoolTest, DrawMeshStopsSubmittingOnceThePoolIsFull) {
    const int kDistinct = 10000;  // triangles with vertices of their own
    struct Case {
        int before;     // triangles already in the pool this frame
        int triangles;  // in the mesh
    } cases[] = {{0, R3D_MAX_POLYGONS + 8000}, {31000, 5000}, {0, 100}};
    for (const Case& c : cases) {
        Mesh mesh;
        mesh.frameCount = 1;
        mesh.vertexCount = 3 * kDistinct;
        mesh.triangleCount = c.triangles;
        mesh.frames = new MeshVertex*[1];
        mesh.frames[0] = new MeshVertex[3 * kDistinct]();
        for (int i = 0; i < 3 * kDistinct; i++) mesh.frames[0][i].position[0] = (float)i;
        mesh.triangles = new MeshTriangle[c.triangles]();
        for (int j = 0; j < c.triangles; j++)
            for (int k = 0; k < 3; k++)
                mesh.triangles[j].index[k] = (int16_t)(3 * (j % kDistinct) + k);
        InitRenderer();  // the pool-full line is written once per start
        ClearPolygons();
        Renderer.polygonCount = c.before;
        testing::internal::CaptureStderr();
        mesh.DrawMesh(0);
        std::string err = testing::internal::GetCapturedStderr();
        int fit = R3D_MAX_POLYGONS - c.before;
        int lastSubmitted = (c.triangles < fit ? c.triangles : fit) - 1;
        EXPECT_EQ(Renderer.polygonCount, c.before + lastSubmitted + 1) << c.triangles;
        EXPECT_EQ(Renderer.inputs[c.before + lastSubmitted].pos[2][0],
                  (float)(3 * (lastSubmitted % kDistinct) + 2))
            << c.triangles;
        bool overflows = c.triangles > fit;
        EXPECT_EQ(err.find("triangles in one frame") != std::string::npos, overflows) << err;
        ClearPolygons();
    }
}

}  // namespace
