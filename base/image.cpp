/*
 * Allocates and releases malloc'd pixel buffers; new pixels are uninitialised, so callers must
 * write them before reading.
 */
#include "base/image.h"

#include <cstdlib>

Image AllocImage(int width, int height) {
    Image img;
    if (width <= 0 || height <= 0) return img;
    // Widened before multiplying: 65536 x 65536 would overflow int.
    size_t count = (size_t)width * (size_t)height;
    img.pixels = (uint32_t*)malloc(count * sizeof(uint32_t));
    if (!img.pixels) return img;
    img.width = width;
    img.height = height;
    img.hasAlpha = 0;
    return img;
}

void FreeImage(Image& image) {
    free(image.pixels);
    image = Image();
}
