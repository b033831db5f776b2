// PNG decoding into Images with libpng.
#pragma once
#include <png.h>

#include "base/image.h"
#include "media/memfile.h"

// Decodes a PNG held in memory. Frees the file's data after a successful
// decode. Every colour type decodes to 0xAARRGGBB: hasAlpha is 1 when the
// file carries transparency (an alpha channel, or a tRNS chunk of a palette
// or grey image), else 0 and the top byte is 255; an RGB image stays opaque
// even with a tRNS chunk. Damaged data, an empty file or an image larger
// than the limits below gives an empty Image and one stderr line naming the
// file and the reason ("PNG name cannot be decoded: reason").
Image DecodePNG(MemFile file);

// libpng's read callback: serves bytes from the MemFile behind the read
// structure's I/O pointer; running out of data is a libpng error.
void ReadPNGBytes(png_structp png, png_bytep destination, png_size_t length);

// Largest image accepted, in pixels (and per side): far above anything the
// demo draws, far below what would exhaust memory.
constexpr unsigned kMaxPNGSide = 16384;
constexpr unsigned long kMaxPNGPixels = 4096UL * 4096UL;
