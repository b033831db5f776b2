// The one picture type: the Screen, decoded PNGs, offscreen buffers and
// textures are all Images of 32-bit 0xAARRGGBB words, row-major from the top.
#pragma once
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
