// A small scene through the whole pipeline into a 64x64 target, compared
// with a picture checked by eye once and kept as a fixture. Regenerate it
// (after looking at the change) with VORMARK_UPDATE_FIXTURES=1.
#include <png.h>

#include <cstdlib>
#include <string>

#include "tests/render3d_test_util.h"

static const char* kFixture = VORMARK_SOURCE_DIR "/tests/fixtures/render3d_scene.png";

static int Checker() {
    std::vector<uint32_t> px(256 * 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            px[y * 256 + x] = ((x >> 5) + (y >> 5)) & 1 ? PackColor(240, 200, 40, 255)
                                                         : PackColor(30, 90, 200, 255);
    return AddTexture(256, 256, 4, px.data());
}

static int Gradient() {
    std::vector<uint32_t> px(256 * 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) px[y * 256 + x] = PackColor(255 - y, x, 255, 255);
    return AddTexture(256, 256, 4, px.data());
}

static void Corner(float u, float v, float x, float y, float z) {
    TexCoord(u, v);
    TexCoord2(u, v);
    Normal(0, 0, -1);
    Vertex(x, y, z);
}

static void RenderScene() {
    Enable(R3D_TEXTURE);
    int checker = Checker(), gradient = Gradient();
    int orange = SolidTexture(PackColor(255, 128, 0, 128));
    FillImage(Screen, PackColor(32, 32, 32, 255));
    LoadIdentity();

    // Opaque pass: a textured quad and, in front of it, a two-layer triangle
    // that crosses the left side of the view and is outlined.
    ClearPolygons();
    BeginTriangles();
    SetTexture(checker);
    SetTexture2(-1);
    Corner(0, 0, -140, -100, 256);
    Corner(1, 0, -20, -100, 256);
    Corner(1, 1, -20, 20, 256);
    Corner(0, 0, -140, -100, 256);
    Corner(1, 1, -20, 20, 256);
    Corner(0, 1, -140, 20, 256);
    SetTexture2(gradient);
    Enable(R3D_OUTLINE);
    Corner(0, 0, -400, 40, 200);
    Corner(1, 0, -40, 10, 200);
    Corner(0.5f, 1, -60, 70, 200);
    Disable(R3D_OUTLINE);
    FlushPolygons();

    // Blended pass: a half-transparent triangle over the right side.
    ClearPolygons();
    BeginTriangles();
    SetTexture(orange);
    SetTexture2(-1);
    SetRenderParam(R3D_BLEND_MODE, R3D_ALPHA);
    Corner(0, 0, -60, -60, 150);
    Corner(1, 0, 60, -40, 150);
    Corner(0, 1, 20, 50, 150);
    FlushPolygons();
    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
}

static bool WritePng(const char* path, const Image& img) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = img.width;
    png.height = img.height;
    png.format = PNG_FORMAT_BGRA;  // the bytes of a 0xAARRGGBB word in memory
    return png_image_write_to_file(&png, path, 0, img.pixels, 0, nullptr) != 0;
}

static std::vector<uint32_t> ReadPng(const char* path, int& w, int& h) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> px;
    if (!png_image_begin_read_from_file(&png, path)) return px;
    png.format = PNG_FORMAT_BGRA;
    px.resize((size_t)png.width * png.height);
    if (!png_image_finish_read(&png, nullptr, px.data(), 0, nullptr)) px.clear();
    w = (int)png.width;
    h = (int)png.height;
    return px;
}

TEST(Render3DFixture, SceneMatchesTheCheckedPicture) {
    R3DScreen screen(64, 64);
    RenderScene();
    if (getenv("VORMARK_UPDATE_FIXTURES")) {
        ASSERT_TRUE(WritePng(kFixture, Screen));
    }
    int w = 0, h = 0;
    std::vector<uint32_t> expect = ReadPng(kFixture, w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    int diff = 0;
    for (int i = 0; i < 64 * 64; i++) {
        if (Screen.pixels[i] != expect[i] && diff++ < 5)
            ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << " got " << std::hex
                          << Screen.pixels[i] << " want " << expect[i];
    }
    EXPECT_EQ(diff, 0);
}
