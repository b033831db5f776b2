// PNG encoding of Images with libpng, for the content generator and the
// offline renderer's frame dumps.
#pragma once
#include <cstdint>
#include <vector>

#include "base/image.h"

// 8-bit RGB (alpha false) or RGBA (alpha true) PNG bytes of an image whose
// pixels are 0xAARRGGBB; empty on failure or for an empty image.
std::vector<uint8_t> EncodePNG(const Image& image, bool alpha);
