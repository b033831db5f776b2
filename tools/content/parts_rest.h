// Content of parts 5 to 8, split by kind, and the helpers those makers share:
// a straight-alpha canvas for the layers that are blended over a scene.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/content.h"
#include "tools/content/draw2d.h"
#include "tools/content/vec3.h"

// "envmap02.png", "envmap208.png", "envmap10_5.png", "envmap10_6.png", "envmap343.png"
void MakeRestTextures(ContentPack& pack);
// "greets", "city2", "tunnel", "credits", "special_text_only", "tal_overlay"
// (.png and _320.png)
void MakeRestLayers(ContentPack& pack);
// "scene05.xml", "scene06.xml", "scene07.xml" with their meshes and motions
void MakeRestScenes(ContentPack& pack);

namespace rest {

// A layer in straight (not premultiplied) alpha, painted with "over".
struct Canvas {
    int width = 0, height = 0;
    std::vector<Rgbf> colour;
    std::vector<float> alpha;  // 0..1
    Canvas(int w, int h) : width(w), height(h), colour((size_t)w * h, Rgbf{0, 0, 0}), alpha((size_t)w * h, 0.0f) {}
    void Over(int x, int y, Rgbf c, float a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.0f) return;
        size_t i = (size_t)y * width + x;
        float da = alpha[i], oa = a + da * (1.0f - a);
        if (oa <= 0.0f) return;
        colour[i] = (c * a + colour[i] * (da * (1.0f - a))) * (1.0f / oa);
        alpha[i] = oa;
    }
    // The mask's coverage times opacity as alpha.
    void PaintMask(const Mask& m, Rgbf c, float opacity) {
        for (int y = 0; y < height && y < m.height; y++)
            for (int x = 0; x < width && x < m.width; x++) {
                uint8_t v = m.cover[(size_t)y * m.width + x];
                if (v) Over(x, y, c, v / 255.0f * opacity);
            }
    }
    Image ToImage() const {
        Image img = AllocImage(width, height);
        for (size_t i = 0; i < colour.size(); i++) img.pixels[i] = PackRgbf(colour[i], alpha[i] * 255.0f);
        img.hasAlpha = 1;
        return img;
    }
};

// The fonts every layer is set in.
struct Fonts {
    TextFont bold, regular, mono;  // fonts-dejavu-core
    bool Open();
    ~Fonts();
};

}  // namespace rest
