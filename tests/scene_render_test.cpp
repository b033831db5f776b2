// The scene model: construction, lists, surface binding, textures, the
// Update and Render window rules, what DrawMesh hands the pipeline, and a
// round trip from written content files to a rendered frame.
#include <cmath>
#include <memory>
#include <cstring>

#include "driver/demo.h"
#include "media/datapack.h"
#include "media/png_write.h"
#include "render3d/polygons.h"
#include "render3d/renderer.h"
#include "tests/scene_test_util.h"
#include "tests/test_util.h"

namespace {

// A private Screen of the given size with the pipeline started on it.
class RenderSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        screen_ = std::make_unique<ScreenGuard>();
        Screen = AllocImage(160, 120);
        memset(Screen.pixels, 0, sizeof(uint32_t) * 160 * 120);
        InitRenderer();
    }
    void TearDown() override {
        FreeImage(Screen);
        screen_.reset();  // the test's Screen goes, the saved one comes back
        InitRenderer();
        SceneTest::TearDown();
    }

private:
    std::unique_ptr<ScreenGuard> screen_;
};

int SolidTexture2x2(uint32_t colour) {
    const uint32_t px[4] = {colour, colour, colour, colour};
    return AddTexture(2, 2, 4, px);
}

// A mesh of one triangle with its first corner at the origin.
Mesh* OneTriangle(Scene& scene) {
    Mesh* m = scene.AddMesh();
    m->frameCount = 1;
    m->vertexCount = 3;
    m->triangleCount = 1;
    m->frames = new MeshVertex*[1];
    m->frames[0] = new MeshVertex[3]();
    m->frames[0][1].position[0] = 1;
    m->frames[0][2].position[1] = 1;
    for (int k = 0; k < 3; k++) m->frames[0][k].s = 0.25f * (k + 1);
    m->triangles = new MeshTriangle[1]();
    for (int k = 0; k < 3; k++) {
        m->triangles[0].index[k] = (int16_t)k;
        m->triangles[0].u[k] = 0.5f * k;
        m->triangles[0].v[k] = 0.25f;
    }
    return m;
}

TEST(SceneModel, ConstructionValues) {
    Scene s;
    EXPECT_EQ(s.meshes, nullptr);
    EXPECT_EQ(s.meshCount, 0);
    EXPECT_EQ(s.objects, nullptr);
    EXPECT_EQ(s.objectCount, 0);
    ASSERT_NE(s.camera, nullptr);
    EXPECT_EQ(s.camera->position[0], 0);
    EXPECT_EQ(s.camera->position[2], 20.0f);
    EXPECT_EQ(s.camera->fov[0], 34.7f);
    EXPECT_EQ(s.camera->motion, nullptr);
    EXPECT_EQ(s.fps, 30.0f);
    EXPECT_EQ(s.time, 0);
    EXPECT_EQ(s.timeStep, 0);
    EXPECT_EQ(s.textureCount, 0);
    ASSERT_NE(s.textures, nullptr);
    for (int i = 0; i < kMaxTextureSlots; i++) {
        EXPECT_EQ(s.textures[i].id, 0);
        EXPECT_EQ(s.textures[i].name[0], 0);
    }
}

TEST(SceneModel, ListsKeepLoadOrder) {
    Scene s;
    Mesh* a = s.AddMesh();
    Mesh* b = s.AddMesh();
    SceneObject* o = s.AddObject(b);
    SceneObject* p = s.AddObject(a);
    EXPECT_EQ(s.meshCount, 2);
    EXPECT_EQ(s.meshes, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(s.objectCount, 2);
    EXPECT_EQ(s.objects, o);
    EXPECT_EQ(o->next, p);
    EXPECT_EQ(p->prev, o);
    EXPECT_EQ(o->mesh, b);
    EXPECT_EQ(p->scale[0], 0);  // all zero until the first Advance
    EXPECT_EQ(p->motion, nullptr);
    EXPECT_EQ(a->vertexCount + a->frameCount + a->surfaceCount, 0);
}

TEST(SceneModel, BindSurfacesByNameIgnoringCase) {
    Scene s;
    strcpy(s.textures[0].name, "a.png");
    strcpy(s.textures[1].name, "Wall.PNG");
    strcpy(s.textures[2].name, "wall.png");
    strcpy(s.textures[3].name, "floor.png");  // beyond textureCount: never searched
    s.textureCount = 3;
    Mesh* m = s.AddMesh();
    m->surfaceCount = 3;
    strcpy(m->surfaceImage[0], "wall.png");
    strcpy(m->surfaceImage[1], "floor.png");
    TextureEntry keep;
    m->surfaceTexture[1] = &keep;
    strcpy(m->surfaceImage[2], "A.PNG");
    strcpy(m->surfaceImage[3], "a.png");  // beyond surfaceCount
    s.BindSurfaces(m);
    EXPECT_EQ(m->surfaceTexture[0], &s.textures[1]);
    EXPECT_EQ(m->surfaceTexture[1], &keep);  // no match: unchanged
    EXPECT_EQ(m->surfaceTexture[2], &s.textures[0]);
    EXPECT_EQ(m->surfaceTexture[3], nullptr);
}

TEST_F(RenderSceneTest, LoadTextureRegistersTheImage) {
    Image img = AllocImage(3, 2);
    for (int i = 0; i < 6; i++) img.pixels[i] = 0xFF000000u | (uint32_t)i * 0x101010u;
    std::vector<uint8_t> png = EncodePNG(img, false);
    FreeImage(img);
    uint32_t first = 0;
    AddTexture(1, 1, 4, &first);  // index 0 is taken before
    TextureEntry slot;
    ASSERT_EQ(slot.LoadTexture(BytesFile("tex.png", png)), 1);
    EXPECT_EQ(slot.id, 1);
    EXPECT_STREQ(slot.name, "tex.png");
    const Image* t = TextureAt(slot.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->pixels[5], 0xFF505050u);

    TextureEntry broken;  // does not decode: an empty texture, still a valid index
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(broken.LoadTexture(MakeMemFile("a_rather_long_name_of_27.png", "not a png")), 1);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(broken.id, 2);
    EXPECT_STREQ(broken.name, "a_rather_long_name_");  // cut to 19 like surface images
    EXPECT_EQ(TextureAt(2)->width, 0);
}

// Update: objects with end 0 always advance; others only inside the
// strict window, compared with the clock after it moved.
TEST(SceneUpdate, WindowRules) {
    struct Case {
        float before, start, end;
        bool advanced;
    } cases[] = {
        {0, 100, 0, true},   // open-ended: advanced from the first frame
        {0, 5, 10, false},   // time 5 == start
        {2, 5, 10, true},    // time 7
        {5, 5, 10, false},   // time 10 == end
        {20, 5, 10, false},  // past the window
    };
    for (const Case& c : cases) {
        Scene s;
        s.fps = 10;
        s.timeStep = 0.5f;  // 5 frames
        s.time = c.before;
        SceneObject* o = s.AddObject(nullptr);
        o->start = c.start;
        o->end = c.end;
        o->hidden = 1;  // hidden objects still advance
        s.Update();
        EXPECT_EQ(s.time, c.before + 5);
        EXPECT_EQ(o->clock, c.advanced ? 5.0f : 0.0f) << c.before << " " << c.start;
        EXPECT_EQ(s.camera->clock, 5.0f);  // the camera always advances
    }
}

TEST_F(RenderSceneTest, RenderWindowRules) {
    struct Case {
        float time, start, end;
        int hidden;
        bool drawn;
    } cases[] = {
        {0, 0, 0, 0, false},     // drawing needs time > start
        {5, 5, 10, 0, false},    // time == start
        {10, 5, 10, 0, false},   // time == end
        {7, 5, 10, 0, true},
        {7, 5, 10, 1, false},    // hidden
        {100, 100, 0, 0, false},
        {100.5f, 100, 0, 0, true},
        {1e6f, 0, 0, 0, true},   // end 0: open-ended
    };
    for (const Case& c : cases) {
        Scene s;
        OneTriangle(s);
        SceneObject* o = s.AddObject(s.meshes);
        o->start = c.start;
        o->end = c.end;
        o->hidden = c.hidden;
        s.time = c.time;
        Renderer.polygonCount = 99;
        s.Render(CurrentRenderSetup());
        EXPECT_EQ(Renderer.polygonCount, c.drawn ? 1 : 0) << c.time << " " << c.start;
    }
    Scene empty;
    empty.Render(CurrentRenderSetup());
    EXPECT_EQ(Renderer.polygonCount, 0);
}

// The object's rotation, its position, the camera's position negated and
// the camera's rotation negated, in that order.
TEST_F(RenderSceneTest, CameraTransformIsNegatedAndComesLast) {
    Scene s;
    OneTriangle(s);
    SceneObject* o = s.AddObject(s.meshes);
    o->position[0] = 1, o->position[1] = 2, o->position[2] = 3;
    s.camera->position[0] = 4, s.camera->position[1] = 5, s.camera->position[2] = 6;
    s.time = 1;
    s.Render(CurrentRenderSetup());
    ASSERT_EQ(Renderer.polygonCount, 1);
    // Translate(x, y, z) maps the origin to (x, -y, -z): (1 - 4, -2 + 5, -3 + 6).
    PreparePolygons();
    const PolyVertex& origin = Renderer.pool[0].p[0];
    EXPECT_FLOAT_EQ(origin.x, -3);
    EXPECT_FLOAT_EQ(origin.y, 3);
    EXPECT_FLOAT_EQ(origin.z, 3);

    // Object turned 90 degrees about z, camera turned back by 90: the corner
    // at (1, 0, 0) turns there and back (cos 90 with 3.14 is 0.000796).
    s.camera->position[0] = s.camera->position[1] = s.camera->position[2] = 0;
    o->position[0] = o->position[1] = o->position[2] = 0;
    o->rotation[2] = 90;
    s.Render(CurrentRenderSetup());
    PreparePolygons();
    const PolyVertex& turned = Renderer.pool[0].p[1];
    EXPECT_NEAR(turned.x, 0.000796f, 1e-6f);
    EXPECT_NEAR(turned.y, -1.0f, 1e-6f);
    s.camera->rotation[2] = 90;
    s.Render(CurrentRenderSetup());
    PreparePolygons();
    const PolyVertex& back = Renderer.pool[0].p[1];
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.y, 0.0f, 2e-3f);
}

TEST_F(RenderSceneTest, DrawMeshSetsTexturesAndSwitches) {
    int texA = SolidTexture2x2(0xFF0000FFu);
    int texB = SolidTexture2x2(0xFF00FF00u);
    Scene s;
    Mesh* m = OneTriangle(s);
    TextureEntry slot0, slotLight;
    slot0.id = texA;
    slotLight.id = texB;
    m->surfaceTexture[0] = &slot0;
    m->surfaceCount = 0;  // no surfaces: layer 0 stays untextured
    m->envMap = 1;
    m->outline = 1;
    ClearPolygons();
    m->DrawMesh(0);
    EXPECT_EQ(Renderer.texture0, -1);
    EXPECT_EQ(Renderer.texture1, -1);
    EXPECT_EQ(Renderer.envMap, 1);
    EXPECT_EQ(Renderer.outline, 1);
    EXPECT_EQ(Renderer.polygonCount, 1);

    m->surfaceCount = 1;
    m->lightmap = &slotLight;
    m->envMap = 0;
    m->outline = 0;
    ClearPolygons();
    m->DrawMesh(0);
    EXPECT_EQ(Renderer.texture0, texA);
    EXPECT_EQ(Renderer.texture1, texB);
    EXPECT_EQ(Renderer.envMap, 0);
    EXPECT_EQ(Renderer.outline, 0);
    ASSERT_EQ(Renderer.polygonCount, 1);
    // Corner k: layer 0 from the triangle's u, v; layer 1 from the vertex's
    // s, t (texel units of a 2 x 2 texture: coordinate x 1).
    PreparePolygons();
    for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(Renderer.pool[0].p[k].s0, 0.5f * k);
        EXPECT_FLOAT_EQ(Renderer.pool[0].p[k].t0, 0.25f);
        EXPECT_FLOAT_EQ(Renderer.pool[0].p[k].s1, 0.25f * (k + 1));
    }

    // A frame the mesh does not have: nothing is submitted or changed.
    m->surfaceCount = 0;
    ClearPolygons();
    m->DrawMesh(1);
    EXPECT_EQ(Renderer.polygonCount, 0);
    EXPECT_EQ(Renderer.texture0, texA);
}

// Content written by the writers, loaded by LoadXML, moved by its motion
// file and rendered into a small target.
TEST_F(RenderSceneTest, WrittenContentLoadsAndRenders) {
    ScopedDir dir;
    WriteFile("box.lwo", AsString(WriteLWO2(CubeModel())));
    SMOTKey k0, k1;
    k0.time = 0;
    k0.position[0] = -3;
    k1.time = 30;
    k1.position[0] = 3;
    WriteFile("move.mot", AsString(WriteSMOT({k0, k1})));
    XMLNode demo{"demo", {}, {}};
    XMLNode& scene = demo.Add("scene");
    scene.Add("loadlwo").Set("name", "box").Set("filename", "box.lwo");
    scene.Add("object").Set("name", "mover").Set("mesh", "box").Set("motion", "move.mot");
    scene.Add("camera").Add("key").Set("time", 0).Set("fov", 40.0);
    WriteFile("scene.xml", AsString(WriteSceneXML(demo)));

    const uint32_t kColour = 0xFF3366CCu;
    Image tex = AllocImage(8, 8);
    for (int i = 0; i < 64; i++) tex.pixels[i] = kColour;
    std::vector<uint8_t> png = EncodePNG(tex, false);
    FreeImage(tex);

    Scene s;
    s.textures[0].LoadTexture(BytesFile("cube.png", png));
    s.textureCount = 1;
    testing::internal::CaptureStdout();
    XmlError error = s.LoadXML(Pack.Load("scene.xml"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(error.kind, XML_NO_ERROR) << error.text << "\n" << out;
    ASSERT_EQ(s.meshCount, 1);
    EXPECT_EQ(s.meshes->triangleCount, 12);
    EXPECT_EQ(s.meshes->surfaceTexture[0], &s.textures[0]);
    ASSERT_EQ(s.objectCount, 1);
    ASSERT_NE(s.objects->motion, nullptr);
    EXPECT_EQ(s.objects->motion->position.count, 2);
    ASSERT_NE(s.camera->motion, nullptr);
    EXPECT_EQ(s.camera->motion->fov.count, 1);

    Enable(R3D_TEXTURE);
    s.timeStep = 0.5f;  // 15 frames: halfway, x = 0
    s.Update();
    EXPECT_NEAR(s.objects->position[0], 0.0f, 1e-5f);
    EXPECT_EQ(s.camera->fov[0], 40.0f);
    s.Render(CurrentRenderSetup());
    EXPECT_EQ(Renderer.polygonCount, 12);
    EXPECT_EQ(Screen.pixels[60 * 160 + 80], kColour);  // the box in the middle
    EXPECT_EQ(Screen.pixels[0], 0u);
    int covered = 0;
    for (int i = 0; i < 160 * 120; i++) covered += Screen.pixels[i] == kColour;
    EXPECT_GT(covered, 20);

    // A second later the box has reached x = 3 and left the centre.
    memset(Screen.pixels, 0, sizeof(uint32_t) * 160 * 120);
    s.timeStep = 1.0f;
    s.Update();
    EXPECT_EQ(s.objects->position[0], 3.0f);
    s.Render(CurrentRenderSetup());
    EXPECT_EQ(Screen.pixels[60 * 160 + 80], 0u);
    int moved = 0;
    for (int i = 0; i < 160 * 120; i++) moved += Screen.pixels[i] == kColour;
    EXPECT_GT(moved, 20);
}

}  // namespace
