// The one picture type: the Screen, decoded PNGs, offscreen buffers and
// textures are all Images of 32-bit 0xAARRGGBB words, row-major from the top.
#pragma once
#include <cstddef>
#include <cstdint>

struct Image {
    int width = 0;
    int height = 0;
    uint32_t* pixels = nullptr;  // width * height words; shared by copies
    int hasAlpha = 0;            // top byte is alpha that DrawImage honours
};

// New image with an uninitialised pixel block (empty Image when the size is
// not positive or the block cannot be allocated).
Image AllocImage(int width, int height);

// Frees the pixel block and empties the record. Copies that share the block
// must not be used afterwards.
void FreeImage(Image& image);

inline bool IsEmpty(const Image& image) {
    return image.width <= 0 || image.height <= 0 || !image.pixels;
}

// Rows y <= row < y + count of an image (those of them it has) as an image
// of their own, sharing its pixels: what a band of rows works on. Empty when
// the image has none of them.
inline Image ImageRows(const Image& image, int y, int count) {
    Image rows = image;
    if (y < 0) {
        count += y;
        y = 0;
    }
    if (count > image.height - y) count = image.height - y;
    rows.height = count > 0 && image.pixels ? count : 0;
    rows.pixels = rows.height ? image.pixels + (size_t)y * image.width : nullptr;
    return rows;
}
