// Render state, matrices, viewport, projection and the texture table.
#include <cmath>

#include "tests/render3d_test_util.h"

// Returns the whole vertex, with sx and sy filled in by ProjectVertex from the viewport and scales
// held in Renderer. A screen must therefore be set up first, and any SetViewport call must come
// before this one.
static PolyVertex Projected(float x, float y, float z) {
    PolyVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    ProjectVertex(v);
    return v;
}

TEST(Render3DState, StartsWithTheDocumentedDefaults) {
    R3DScreen screen(640, 480);
    EXPECT_EQ(Renderer.texture, 0);
    EXPECT_EQ(Renderer.envMap, 0);
    EXPECT_EQ(Renderer.outline, 0);
    EXPECT_EQ(Renderer.layerCombine, R3D_MODULATE);
    EXPECT_EQ(Renderer.blendMode, R3D_COPY);
    // The empty value is -1 because 0 is a real index, the first one AddTexture hands out.
    EXPECT_EQ(Renderer.texture0, -1);
    EXPECT_EQ(Renderer.texture1, -1);
    EXPECT_EQ(Renderer.target.pixels, Screen.pixels);
    EXPECT_EQ(Renderer.textureCount, 0);
    // The centre is half of a virtual 320x240 frame, not of the 640x480 screen; scaleX and scaleY
    // stretch the projected point to real pixels afterwards.
    EXPECT_EQ(Renderer.centerX, 160);
    EXPECT_EQ(Renderer.centerY, 120);
    EXPECT_EQ(Renderer.focal, 256.0f);
}

TEST(Render3DState, ProjectsAt640x480) {
    R3DScreen screen(640, 480);
    EXPECT_EQ(Renderer.scaleX, 2.0f);
    EXPECT_EQ(Renderer.scaleY, 2.0f);
    // At a depth equal to the focal length of 256 the perspective factor is 1, so x and y pass
    // through unchanged: (0 + 160) * 2 = 320 and (0 + 120) * 2 = 240.
    PolyVertex a = Projected(0, 0, 256);
    EXPECT_EQ(a.sx, 320.0f);
    EXPECT_EQ(a.sy, 240.0f);
    // (159 + 160) * 2 = 638 and (119 + 120) * 2 = 478.
    PolyVertex b = Projected(159, 119, 256);
    EXPECT_EQ(b.sx, 638.0f);
    EXPECT_EQ(b.sy, 478.0f);  // y grows downwards, no sign change
}

TEST(Render3DState, StretchesAt1280x1024) {
    R3DScreen screen(1280, 1024);
    EXPECT_EQ(Renderer.scaleX, 4.0f);
    // 1024 / 240 has no exact float value, unlike 1280 / 320 = 4, so this scale and the points
    // made from it are compared with a tolerance.
    EXPECT_NEAR(Renderer.scaleY, 4.266666, 1e-5);
    PolyVertex a = Projected(0, 0, 256);
    EXPECT_FLOAT_EQ(a.sx, 640.0f);
    EXPECT_FLOAT_EQ(a.sy, 512.0f);
}

TEST(Render3DState, ViewportCentreIsTruncatedHalf) {
    R3DScreen screen(640, 480);
    SetViewport(1.0f, 1.0f, 256, 256);
    EXPECT_EQ(Renderer.centerX, 128);
    EXPECT_EQ(Renderer.centerY, 128);
    // With x and y at zero the depth drops out, so the result is the bare centre at scale 1.
    PolyVertex a = Projected(0, 0, 77);
    EXPECT_EQ(a.sx, 128.0f);
    EXPECT_EQ(a.sy, 128.0f);
    SetViewport(1.0f, 1.0f, 255, 255);
    EXPECT_EQ(Renderer.centerX, 127);
    EXPECT_EQ(Renderer.centerY, 127);
}

TEST(Render3DState, ZeroDepthProjectsAsMinusOne) {
    R3DScreen screen(640, 480);
    PolyVertex a = Projected(1, 2, 0);
    // A depth of 0 is replaced by -1 before the divide, which flips the sign: 1 * 256 / -1 = -256
    // and 2 * 256 / -1 = -512, then centre and scale apply as usual, giving -192 and -784.
    EXPECT_EQ(a.sx, (-256.0f + 160.0f) * 2.0f);
    EXPECT_EQ(a.sy, (-512.0f + 120.0f) * 2.0f);
}

TEST(Render3DState, TranslateNegatesYAndZ) {
    R3DScreen screen(640, 480);
    LoadIdentity();
    Translate(1, 2, 3);
    PolyVertex v{};
    // Transforming the origin leaves the translation part of the matrix alone in v.
    TransformPosition(0, 0, 0, Renderer.matrix, v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, -3.0f);
}

TEST(Render3DState, RotationUsesTheConstant314) {
    R3DScreen screen(640, 480);
    LoadIdentity();
    Rotate(0, 0, 90);
    PolyVertex v{};
    TransformPosition(1, 0, 0, Renderer.matrix, v);
    // 90 degrees becomes 90 * 3.14 / 180 = 1.57 radians, a little short of a quarter turn, so the
    // cosine left in x is about 0.0008. An exact pi would leave almost nothing here and round y to
    // -1.
    EXPECT_NEAR(v.x, 0.000796326711, 1e-8);
    EXPECT_NEAR(v.y, -0.999999683, 1e-7);
    EXPECT_NE(v.y, -1.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(Render3DState, RotateAppliesZThenYThenX) {
    R3DScreen screen(640, 480);
    LoadIdentity();
    Rotate(90, 0, 90);
    PolyVertex v{};
    TransformPosition(1, 0, 0, Renderer.matrix, v);
    // z first takes (1,0,0) to about (0,-1,0), then x turns that to (0,0,-1);
    // the other order would leave (0,-1,0).
    EXPECT_NEAR(v.x, 0.0f, 1e-3);
    // The tolerance has to admit the cosine of 1.57, about 0.0008, which the short angle leaves in
    // x and y.
    EXPECT_NEAR(v.y, 0.0f, 1e-3);
    EXPECT_NEAR(v.z, -1.0f, 1e-3);
}

TEST(Render3DState, TransformNormalAddsTranslationAndNormalizes) {
    float m[16];
    MatrixTranslation(m, 3, 0, 0);
    PolyVertex v{};
    TransformNormal(0, 0, 4, m, v);
    // The translation is added to the normal as if it were a point: (0, 0, 4) becomes (3, 0, 4),
    // of length 5. It keeps that length until NormalizeNormal divides it out to 0.6 and 0.8.
    EXPECT_EQ(v.nx, 3.0f);
    EXPECT_EQ(v.nz, 4.0f);
    NormalizeNormal(v);
    EXPECT_FLOAT_EQ(v.nx, 0.6f);
    EXPECT_FLOAT_EQ(v.nz, 0.8f);
}

TEST(Render3DState, SwitchesAndParameters) {
    R3DScreen screen(640, 480);
    // Values outside the list, 0x1002 among them, change no switch.
    for (int value : {0x1010, 0x1000, 0x1002}) {
        Enable(static_cast<RenderSwitch>(value));
        Disable(static_cast<RenderSwitch>(value));
        // Ending on Enable leaves any switch these values did reach turned on, so the sum below
        // would show it.
        Enable(static_cast<RenderSwitch>(value));
    }
    EXPECT_EQ(Renderer.texture + Renderer.envMap + Renderer.envMapLayer1 + Renderer.outline, 0);
    EXPECT_EQ(Renderer.layerCombine, R3D_MODULATE);
    EXPECT_EQ(Renderer.blendMode, R3D_COPY);
    Enable(R3D_TEXTURE);
    Enable(R3D_ENVMAP);
    Enable(R3D_ENVMAP_LAYER1);
    Enable(R3D_OUTLINE);
    EXPECT_EQ(Renderer.texture + Renderer.envMap + Renderer.envMapLayer1 + Renderer.outline, 4);
    Disable(R3D_ENVMAP);
    EXPECT_EQ(Renderer.envMap, 0);
    SetRenderParam(R3D_BLEND_MODE, 6);
    EXPECT_EQ(Renderer.blendMode, 6);
    // A parameter value outside the list lands on the blend mode, which goes from 6 to 2.
    SetRenderParam(static_cast<RenderParam>(0x1234), 2);
    EXPECT_EQ(Renderer.blendMode, 2);
    // The parameter 0x1001 is the layer combine, whatever the switch of the
    // same value does.
    SetRenderParam(R3D_LAYER_COMBINE, 6);
    EXPECT_EQ(Renderer.layerCombine, 6);
    EXPECT_EQ(Renderer.blendMode, 2);
    EXPECT_EQ(Renderer.texture, 1);
}

// A render set-up goes into the pipeline whole, and reads back the same.
TEST(Render3DState, RenderSetUpGoesInWhole) {
    R3DScreen screen(640, 480);
    Image target = AllocImage(16, 8);
    // The fields go by position: target, blend mode, layer combine, layer 1 environment map, two
    // scales, viewport width and height, clear flag, backdrop, overlay, fade factor and fade
    // colour. Reordering RenderSetup would silently change what is passed here.
    UseRenderSetup({target, R3D_ALPHA, R3D_AVERAGE, 1, 1.0f, 1.0f, 255, 255, 1, target, Image(), 9,
                    0x11223344u});
    EXPECT_EQ(Renderer.target.pixels, target.pixels);
    EXPECT_EQ(Renderer.blendMode, R3D_ALPHA);
    EXPECT_EQ(Renderer.layerCombine, R3D_AVERAGE);
    EXPECT_EQ(Renderer.envMapLayer1, 1);
    EXPECT_EQ(Renderer.centerX, 127);
    EXPECT_EQ(Renderer.centerY, 127);
    RenderSetup now = CurrentRenderSetup();
    EXPECT_EQ(now.target.pixels, target.pixels);
    // The full width is kept beside the centre, since doubling the truncated 127 would give only
    // 254.
    EXPECT_EQ(now.viewportWidth, 255);
    EXPECT_EQ(now.clearTarget, 1);
    EXPECT_EQ(now.backdrop.pixels, target.pixels);
    EXPECT_EQ(now.overlay.pixels, nullptr);
    EXPECT_EQ(now.fadeFactor, 9);
    EXPECT_EQ(now.fadeColour, 0x11223344u);
    // The Screen's set-up gives back the start-up viewport.
    UseRenderSetup(ScreenRenderSetup(R3D_COPY, R3D_MODULATE, 0));
    EXPECT_EQ(Renderer.target.pixels, Screen.pixels);
    EXPECT_EQ(Renderer.scaleX, 2.0f);
    EXPECT_EQ(Renderer.scaleY, 2.0f);
    EXPECT_EQ(Renderer.centerX, 160);
    EXPECT_EQ(Renderer.centerY, 120);
    EXPECT_EQ(Renderer.envMapLayer1, 0);
    EXPECT_EQ(Renderer.clearTarget, 0);
    EXPECT_TRUE(IsEmpty(Renderer.backdrop));
    EXPECT_TRUE(IsEmpty(Renderer.overlay));
    EXPECT_LT(Renderer.fadeFactor, 0);
    // Freed only after the Screen's set-up has replaced it as target and backdrop, so Renderer no
    // longer refers to its pixels.
    FreeImage(target);
}

TEST(Render3DState, TextureTableHandsOutIndicesInOrder) {
    R3DScreen screen(640, 480);
    uint32_t px[4] = {1, 2, 3, 4};
    EXPECT_EQ(AddTexture(2, 2, 4, px), 0);
    px[0] = 99;  // the table keeps its own copy
    EXPECT_EQ(AddTexture(2, 2, 4, px), 1);
    EXPECT_EQ(Renderer.textures[0].pixels[0], 1u);
    Image shared = AllocImage(4, 4);
    FillImage(shared, 7);
    // Unlike AddTexture, this entry shares the caller's pixels, and the test still frees the image
    // itself at the end.
    EXPECT_EQ(AddTextureRef(shared), 2);
    FillImage(shared, 8);  // drawing into the image changes the texture
    EXPECT_EQ(TextureAt(2)->pixels[5], 8u);
    EXPECT_EQ(TextureAt(3), nullptr);
    EXPECT_EQ(TextureAt(-1), nullptr);
    FreeImage(shared);
}

TEST(Render3DState, TextureTableRefusesPast255) {
    R3DScreen screen(640, 480);
    uint32_t px = 0;
    for (int i = 0; i < R3D_MAX_TEXTURES; i++) ASSERT_EQ(AddTexture(1, 1, 4, &px), i);
    // Capturing starts once the table is full, so the text comes from the two refused calls alone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(AddTexture(1, 1, 4, &px), -1);
    EXPECT_EQ(AddTextureRef(Screen), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("texture table is full"), std::string::npos);
    // Refused calls leave the count as it was.
    EXPECT_EQ(Renderer.textureCount, R3D_MAX_TEXTURES);
}

TEST(Render3DState, ClipVolumeFromTheVirtualFrame) {
    R3DScreen screen(640, 480);
    // The half sizes are 159 and 119, one less than the centre, and each angle is narrowed by a
    // further 0.0001 radians, so clipped points stay inside the frame.
    double ax = atan2(159.0, 256.0) - 0.0001, ay = atan2(119.0, 256.0) - 0.0001;
    EXPECT_NEAR(ax * 180 / M_PI, 31.84, 0.01);
    EXPECT_NEAR(ay * 180 / M_PI, 24.93, 0.01);
    // The normals to the last bit: the angles float(atan2(half, 256) - 0.0001)
    // and their cosines and sines, each correctly rounded to float, computed
    // with MPFR by scripts/fmath/clip_planes.cpp. Every machine must build
    // these very planes: one bit moves the triangles clipped at a side.
    const float cx = 0x1.b2f6cap-1f, sx = 0x1.0e17dap-1f;  // half width 159
    const float cy = 0x1.d04fa8p-1f, sy = 0x1.af8d26p-2f;  // half height 119
    // Each row is a normal and an offset. The four side planes pass through the eye, so their
    // offset is 0; the last one is the near plane at z = 10.
    const ClipPlane want[5] = {
        {cx, 0, sx, 0}, {-cx, 0, sx, 0}, {0, cy, sy, 0}, {0, -cy, sy, 0}, {0, 0, 1, -10.0f},
    };
    const ClipPlane* c = Renderer.clip;
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(c[i].nx, want[i].nx) << "plane " << i;
        EXPECT_EQ(c[i].ny, want[i].ny) << "plane " << i;
        EXPECT_EQ(c[i].nz, want[i].nz) << "plane " << i;
        EXPECT_EQ(c[i].d, want[i].d) << "plane " << i;
    }
    // A point just inside a side plane projects strictly inside the frame.
    float x = 256.0f * tanf((float)ax) * 0.9999f;
    // x comes to about 158.95, so sx is about (158.95 + 160) * 2 = 637.9, between the two bounds.
    PolyVertex v = Projected(x, 0, 256);
    EXPECT_LT(v.sx, 639.0f);
    EXPECT_GT(v.sx, 636.0f);
}

// Truncation is towards zero, so -0.00001 gives 0 rather than -1. Out-of-range input of either
// sign gives 32767.0, so -40000 turns positive and 32768 yields less than 32767.5 does. -32768
// counts as out of range too, although its 16.16 value would fit in 32 bits.
TEST(Render3DState, ToFixedTruncatesAndSaturates) {
    struct Case {
        float v;
        int32_t fixed;
    } cases[] = {
        {1.5f, 0x18000},      {-1.5f, -0x18000},     {0.00001f, 0},
        {-0.00001f, 0},       {32767.5f, 0x7FFF8000}, {32768.0f, 0x7FFF0000},
        {-32768.0f, 0x7FFF0000}, {-40000.0f, 0x7FFF0000}, {1e30f, 0x7FFF0000},
        {-2.75f, -0x2C000},
    };
    for (const Case& c : cases) EXPECT_EQ(ToFixed(c.v), c.fixed) << c.v;
}
