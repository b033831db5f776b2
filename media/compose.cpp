#include "media/compose.h"

#include <cstdlib>
#include <cstring>

#include "driver/demo.h"

uint32_t PackColor(int red, int green, int blue, int alpha) {
    return (uint32_t)(alpha & 0xFF) << 24 | (uint32_t)(red & 0xFF) << 16 |
           (uint32_t)(green & 0xFF) << 8 | (uint32_t)(blue & 0xFF);
}

void FillImage(Image& image, uint32_t value) {
    if (IsEmpty(image)) return;
    size_t n = (size_t)image.width * image.height;
    for (size_t i = 0; i < n; i++) image.pixels[i] = value;
}

void PutPixel(Image& image, int x, int y, uint32_t value) {
    if (x >= 0 && x < image.width && y >= 0 && y < image.height && image.pixels)
        image.pixels[(size_t)y * image.width + x] = value;
}

void AlphaBlendRows(Image& dest, const Image& source, int x, int y, int sx, int sy, int w,
                    int h) {
    for (int i = 0; i < h; i++) {
        const uint32_t* s = source.pixels + (size_t)(sy + i) * source.width + sx;
        uint32_t* d = dest.pixels + (size_t)(y + i) * dest.width + x;
        for (int j = 0; j < w; j++) {
            uint32_t sp = s[j], dp = d[j], a = sp >> 24, out = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                uint32_t sb = (sp >> sh) & 0xFF, db = (dp >> sh) & 0xFF;
                out |= ((db * (255 - a) + sb * a) >> 8) << sh;
            }
            d[j] = out;
        }
    }
}

void DrawImage(Image& dest, const Image& source, int x, int y) {
    if (IsEmpty(source) || IsEmpty(dest)) return;
    int w = source.width, h = source.height, sx = 0, sy = 0;
    if (x + w > dest.width) w = dest.width - x;
    if (x < 0) { sx -= x; w += x; x = 0; }
    if (y + h > dest.height) h = dest.height - y;
    if (y < 0) { sy -= y; h += y; y = 0; }
    if (h > ScreenHeight) h = ScreenHeight;
    if (w <= 0 || h <= 0) return;
    if (!source.hasAlpha) {
        for (int i = 0; i < h; i++)
            memcpy(dest.pixels + (size_t)(y + i) * dest.width + x,
                   source.pixels + (size_t)(sy + i) * source.width + sx, (size_t)w * 4);
    } else {
        AlphaBlendRows(dest, source, x, y, sx, sy, w, h);
    }
}

void FadeToColor(Image& image, int factor, uint32_t colour) {
    if (IsEmpty(image)) return;
    uint32_t f = (uint32_t)factor & 0xFF;
    size_t n = (size_t)image.width * image.height;
    for (size_t i = 0; i < n; i++) {
        uint32_t p = image.pixels[i], out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            uint32_t d = (p >> sh) & 0xFF, k = (colour >> sh) & 0xFF;
            out |= ((d * f + k * (255 - f)) >> 8) << sh;
        }
        image.pixels[i] = out;
    }
}

void CrossfadeImage(Image& dest, const Image& source, int factor) {
    if (IsEmpty(dest) || IsEmpty(source)) return;
    int f = (int16_t)(factor & 0xFFFF);
    if (f < 0) return;
    size_t nd = (size_t)dest.width * dest.height, ns = (size_t)source.width * source.height;
    size_t n = nd < ns ? nd : ns;
    if (f >= 255) {
        memcpy(dest.pixels, source.pixels, n * 4);
        return;
    }
    for (size_t i = 0; i < n; i++) {
        uint32_t s = source.pixels[i], d = dest.pixels[i], out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            uint32_t sb = (s >> sh) & 0xFF, db = (d >> sh) & 0xFF;
            out |= ((sb * f + db * (255 - f)) >> 8) << sh;
        }
        dest.pixels[i] = out;
    }
}

void AddImage(const Image& source, Image& dest) {
    if (IsEmpty(source) || IsEmpty(dest)) return;
    size_t ns = (size_t)source.width * source.height, nd = (size_t)dest.width * dest.height;
    size_t n = (ns / 2) * 2;
    if (n > nd) n = nd;
    for (size_t i = 0; i < n; i++) {
        uint32_t s = source.pixels[i], d = dest.pixels[i], out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            uint32_t v = ((s >> sh) & 0xFF) + ((d >> sh) & 0xFF);
            out |= (v > 255 ? 255 : v) << sh;
        }
        dest.pixels[i] = out;
    }
}

void ScaleImage(Image& image, float fx, float fy) {
    int nw = (int)((float)image.width * fx);
    int nh = (int)((float)image.height * fy);
    if (IsEmpty(image) || nw <= 0 || nh <= 0) return;
    int stepX = (int)(((int64_t)image.width << 16) / nw);
    int stepY = (int)(((int64_t)image.height << 16) / nh);
    Image out = AllocImage(nw, nh);
    if (!out.pixels) return;
    int ty = 0;
    for (int r = 0; r < nh; r++) {
        int tx = 0;
        const uint32_t* src = image.pixels + (size_t)(ty >> 16) * image.width;
        for (int q = 0; q < nw; q++) {
            out.pixels[(size_t)r * nw + q] = src[tx >> 16];
            tx += stepX;
        }
        ty += stepY;
    }
    out.hasAlpha = image.hasAlpha;
    FreeImage(image);
    image = out;
}
