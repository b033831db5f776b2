// Shared set-up of the 3D pipeline tests: a private Screen of the asked size
// with the pipeline started on it, restored afterwards.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "driver/demo.h"
#include "media/compose.h"
#include "render3d/combine.h"
#include "render3d/polygons.h"
#include "render3d/raster.h"
#include "render3d/renderer.h"

class R3DScreen {
public:
    R3DScreen(int width, int height) : saved_(Screen) {
        Screen = AllocImage(width, height);
        FillImage(Screen, 0);
        InitRenderer();
    }
    ~R3DScreen() {
        FreeImage(Screen);
        Screen = saved_;
        InitRenderer();  // releases the textures the test added
    }

private:
    Image saved_;
};

inline uint32_t PixelAt(const Image& img, int x, int y) {
    return img.pixels[(size_t)y * img.width + x];
}

inline int CountPixels(const Image& img, uint32_t value) {
    int n = 0;
    for (int i = 0; i < img.width * img.height; i++) n += img.pixels[i] == value;
    return n;
}

// A width x height texture of one colour, added to the table.
inline int SolidTexture(uint32_t colour, int width = 256, int height = 256) {
    std::vector<uint32_t> px((size_t)width * height, colour);
    return AddTexture(width, height, 4, px.data());
}

// A screen-space vertex for the rasterizers.
inline PolyVertex SV(float sx, float sy, float s0 = 0, float t0 = 0, float s1 = 0, float t1 = 0) {
    PolyVertex v{};
    v.sx = sx;
    v.sy = sy;
    v.s0 = s0;
    v.t0 = t0;
    v.s1 = s1;
    v.t1 = t1;
    return v;
}

// Submits one triangle in camera space (identity transform).
inline void SubmitTriangle(const float (&p)[3][3], float u = 0, float v = 0) {
    for (int i = 0; i < 3; i++) {
        TexCoord(u, v);
        TexCoord2(u, v);
        Normal(0, 0, -1);
        Vertex(p[i][0], p[i][1], p[i][2]);
    }
}
