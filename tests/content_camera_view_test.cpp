// What a flying camera can see, as the content tool judges it to leave out
// of a scene's meshes the triangles no frame draws: never a triangle the 3D
// pipeline would draw (checked against the pipeline's own culling), and
// groups of triangles kept or dropped whole.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render3d/polygons.h"
#include "render3d/renderer.h"
#include "tests/render3d_test_util.h"
#include "tools/content/camera_view.h"

namespace {

SMOTKey Key(float x, float y, float z, float rx, float ry, float rz) {
    SMOTKey k;
    k.position[0] = x, k.position[1] = y, k.position[2] = z;
    k.rotation[0] = rx, k.rotation[1] = ry, k.rotation[2] = rz;
    return k;
}

// Which of the triangles the pipeline keeps (front-facing, before the eye,
// a corner on the 320x240 screen) with the camera's transform built as the
// scene renderer builds it for an unturned object at the origin.
std::vector<bool> PipelineKeeps(const SMOTKey& camera, const std::vector<Vec3>& corners) {
    LoadIdentity();
    Rotate(0, 0, 0);
    Translate(0, 0, 0);
    Translate(-camera.position[0], -camera.position[1], -camera.position[2]);
    Rotate(-camera.rotation[0], -camera.rotation[1], -camera.rotation[2]);
    ClearPolygons();
    BeginTriangles();
    for (const Vec3& p : corners) {
        TexCoord(0, 0);
        TexCoord2(0, 0);
        Normal(0, 0, -1);
        Vertex(p.x, p.y, p.z);
    }
    FlushPolygons();
    std::vector<bool> kept(corners.size() / 3, false);
    for (int i = 0; i < Renderer.sortCount; i++) kept[(size_t)Renderer.sortList[i].polygon] = true;
    return kept;
}

}  // namespace

TEST(ContentCameraView, NeverCallsUnseenWhatThePipelineDraws) {
    R3DScreen screen(320, 240);
    // Level, pitched down, turned, rolled, and looking back over the field.
    const SMOTKey cameras[] = {Key(0, 2, 10, 0, 0, 0), Key(-6, 7.5f, 26, -17, 3, 2),
                               Key(4, 5, -20, -25, -40, -3), Key(0, 3, 0, 10, 170, 15)};
    // Only as much margin as keeps the two projections' roundings apart.
    ViewMargin tight;
    tight.pixels = 0.5f;
    tight.behind = 0.0f;
    tight.edgeOn = 1e-4f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-60.0f, 60.0f), off(-4.0f, 4.0f);
    for (const SMOTKey& camera : cameras) {
        std::vector<Vec3> corners;
        for (int t = 0; t < 3000; t++) {
            Vec3 a = {at(rng), at(rng), at(rng)};
            corners.push_back(a);
            corners.push_back({a.x + off(rng), a.y + off(rng), a.z + off(rng)});
            corners.push_back({a.x + off(rng), a.y + off(rng), a.z + off(rng)});
        }
        std::vector<bool> kept = PipelineKeeps(camera, corners);
        int drawn = 0, unseen = 0;
        for (size_t t = 0; t < kept.size(); t++) {
            bool may = MaySee(camera, corners[3 * t], corners[3 * t + 1], corners[3 * t + 2], tight);
            drawn += kept[t];
            unseen += !may;
            ASSERT_TRUE(may || !kept[t]) << "camera " << (&camera - cameras) << " triangle " << t;
        }
        // Both answers occur: the test neither passes on an empty picture nor
        // on a judgement that calls everything seen.
        EXPECT_GT(drawn, 20) << "camera " << (&camera - cameras);
        EXPECT_GT(unseen, (int)kept.size() / 2) << "camera " << (&camera - cameras);
    }
}

TEST(ContentCameraView, KeepsOrDropsGroupsWhole) {
    // The camera at (0, 2, 10) looking along -z: mesh point (x, y, z) lies
    // at (x, y + 2, z + 10) in its space (mesh y points down, z towards the
    // camera's start).
    struct Case {
        const char* what;
        Vec3 a, b, c;  // one triangle of a group of two; the other is (a, c, b)
        bool kept;
    };
    const Case cases[] = {
        {"ahead, one side facing", {0, -2, 0}, {1, -2, 0}, {0, -1, 0}, true},
        {"behind the camera", {0, -2, -20}, {1, -2, -20}, {0, -1, -20}, false},
        {"far out to the side", {200, -2, 0}, {201, -2, 0}, {200, -1, 0}, false},
        // x = 6.3 lands 2.3 pixels past the frame's right edge (319), 6.6
        // lands 10 pixels past it: inside and outside the default margin.
        {"just past the frame's edge", {6.3f, -2, 0}, {7.3f, -2, 0}, {6.3f, -1, 0}, true},
        {"well past the frame's edge", {6.6f, -2, 0}, {7.6f, -2, 0}, {6.6f, -1, 0}, false},
    };
    const auto still = [](float, SMOTKey& k) { k = Key(0, 2, 10, 0, 0, 0); };
    for (const Case& c : cases) {
        MeshBuilder mb("s", "");
        std::vector<size_t> firsts;
        // A group that is always seen before the case's, so that the case's
        // indices do not start at 0.
        firsts.push_back(mb.model.polygons.size());
        int p = mb.Point({0, -2, 0}, 0, 0), q = mb.Point({1, -2, 0}, 0, 0), r = mb.Point({0, -1, 0}, 0, 0);
        mb.Triangle(p, q, r);
        firsts.push_back(mb.model.polygons.size());
        int a = mb.Point(c.a, 0, 0), b = mb.Point(c.b, 0, 0), d = mb.Point(c.c, 0, 0);
        mb.Triangle(a, b, d);  // faces the camera
        mb.Triangle(a, d, b);  // faces away: kept only with the group
        int dropped = KeepSeenGroups(mb, firsts, 1.0f, still);
        EXPECT_EQ(dropped, c.kept ? 0 : 2) << c.what;
        ASSERT_EQ(mb.model.polygons.size(), c.kept ? 3u : 1u) << c.what;
        EXPECT_EQ(mb.model.polygons[0].vertices[0], p) << c.what;
        if (c.kept) {
            EXPECT_EQ(mb.model.polygons[2].vertices[1], d) << c.what;
        }
    }
}

TEST(ContentCameraView, ATriangleSeenAtAnyMomentOfThePathIsKept) {
    // Behind the camera at the start; the camera turns round by t = 1 s.
    MeshBuilder mb("s", "");
    int a = mb.Point({0, -2, -20}, 0, 0), b = mb.Point({1, -2, -20}, 0, 0), c = mb.Point({0, -1, -20}, 0, 0);
    mb.Triangle(a, c, b);  // faces a camera looking along +z (turned round)
    const auto turning = [](float t, SMOTKey& k) { k = Key(0, 2, 10, 0, 180.0f * t, 0); };
    const auto still = [](float, SMOTKey& k) { k = Key(0, 2, 10, 0, 0, 0); };
    MeshBuilder copy = mb;
    EXPECT_EQ(KeepSeenGroups(copy, {0}, 1.0f, still), 1);
    EXPECT_EQ(KeepSeenGroups(mb, {0}, 1.0f, turning), 0);
}
