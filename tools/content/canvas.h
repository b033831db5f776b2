// A layer painted in straight (not premultiplied) alpha with "over", in
// float colour, for the layers that are blended over a scene (the credits,
// the text scene's lines, the mirror's letterbox); packed to an RGBA
// picture at the end.
#pragma once
#include <vector>

#include "base/colour.h"
#include "base/image.h"
#include "tools/content/draw2d.h"

struct Canvas {
    int width = 0, height = 0;  // pixels
    std::vector<Rgbf> colour;   // straight colour per pixel, row-major from the top
    std::vector<float> alpha;   // coverage per pixel, 0..1

    Canvas(int w, int h);
    // Paints colour c with opacity a (0..1) over the pixel, clipped.
    void Over(int x, int y, Rgbf c, float a);
    // Paints c over every pixel the mask covers, coverage times opacity as
    // the opacity.
    void PaintMask(const Mask& m, Rgbf c, float opacity);
    // The RGBA picture (the caller frees it).
    Image ToImage() const;
};
