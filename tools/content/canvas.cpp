/*
 * Builds a layer pixel by pixel: PaintMask sends covered pixels through Over, and ToImage packs
 * the result. As colours are stored unweighted, Over weights both by their alpha and divides by
 * the combined one.
 */
#include "tools/content/canvas.h"

Canvas::Canvas(int w, int h)
    : width(w), height(h), colour((size_t)w * h, Rgbf{0, 0, 0}), alpha((size_t)w * h, 0.0f) {}

void Canvas::Over(int x, int y, Rgbf c, float a) {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.0f) return;
    size_t i = (size_t)y * width + x;
    // 0.5 over 0.5 gives 0.75, of which the new colour makes up two thirds.
    float da = alpha[i], oa = a + da * (1.0f - a);
    if (oa <= 0.0f) return;
    colour[i] = (c * a + colour[i] * (da * (1.0f - a))) * (1.0f / oa);
    alpha[i] = oa;
}

void Canvas::PaintMask(const Mask& m, Rgbf c, float opacity) {
    for (int y = 0; y < height && y < m.height; y++)
        for (int x = 0; x < width && x < m.width; x++) {
            uint8_t v = m.cover[(size_t)y * m.width + x];
            if (v) Over(x, y, c, v / 255.0f * opacity);
        }
}

Image Canvas::ToImage() const {
    Image img = AllocImage(width, height);
    for (size_t i = 0; i < colour.size(); i++) img.pixels[i] = PackRgbf(colour[i], alpha[i] * 255.0f);
    img.hasAlpha = 1;
    return img;
}
