/*
 * Turns an Image into PNG bytes held in a vector. EncodePNG repacks each row of pixels into a
 * scratch buffer and hands it to libpng, whose output comes back through AppendBytes and collects
 * in the result. A libpng error jumps back into EncodePNG, which destroys the write structures and
 * returns an empty vector.
 */
#include "media/png_write.h"

#include <png.h>

static void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = (std::vector<uint8_t>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + length);
}

static void NoFlush(png_structp) {}

std::vector<uint8_t> EncodePNG(const Image& image, bool alpha) {
    std::vector<uint8_t> out;
    if (IsEmpty(image)) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return out;
    }
    int channels = alpha ? 4 : 3;
    // Built before setjmp, so a jump back from libpng does not skip its destructor.
    std::vector<uint8_t> row((size_t)image.width * channels);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, image.width, image.height, 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < image.height; y++) {
        const uint32_t* src = image.pixels + (size_t)y * image.width;
        uint8_t* d = row.data();
        for (int x = 0; x < image.width; x++) {
            // With alpha, 0x80FF4020 is written as FF 40 20 80; without it the 80 is dropped.
            uint32_t p = src[x];
            *d++ = (p >> 16) & 0xFF;
            *d++ = (p >> 8) & 0xFF;
            *d++ = p & 0xFF;
            if (alpha) *d++ = p >> 24;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
