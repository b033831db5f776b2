#include "media/png.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/msgbox.h"

void ReadPNGBytes(png_structp png, png_bytep destination, png_size_t length) {
    MemFile* file = (MemFile*)png_get_io_ptr(png);
    int got = 0;
    if (length > 0x7fffffff) png_error(png, "read request too large");
    ReadMem(*file, destination, (int)length, got);
    // Short data would otherwise leave libpng parsing stale bytes.
    if ((png_size_t)got != length) png_error(png, "unexpected end of data");
}

// Everything the error path must release lives in this plain record, so the
// longjmp from libpng never skips a destructor.
struct DecodeState {
    png_structp png;
    png_infop info;
    png_infop endInfo;
    png_bytep* rows;
    png_bytep block;
    Image image;
};

static void Release(DecodeState* s, bool keepImage) {
    png_destroy_read_struct(s->png ? &s->png : nullptr, s->info ? &s->info : nullptr,
                            s->endInfo ? &s->endInfo : nullptr);
    free(s->rows);
    free(s->block);
    s->rows = nullptr;
    s->block = nullptr;
    if (!keepImage) FreeImage(s->image);
}

static void DecodeInto(DecodeState* s, MemFile* file) {
    png_set_read_fn(s->png, file, ReadPNGBytes);
    png_read_info(s->png, s->info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(s->png, s->info, &width, &height, &bitDepth, &colourType, nullptr, nullptr,
                 nullptr);
    if (width > kMaxPNGSide || height > kMaxPNGSide ||
        (unsigned long)width * height > kMaxPNGPixels) {
        printf("PNG: %s is %lux%lu pixels, more than the %lu this program accepts\n", file->name,
               (unsigned long)width, (unsigned long)height, kMaxPNGPixels);
        png_error(s->png, "image too large");
    }

    bool hasTRNS = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTRNS;
    if (bitDepth == 16) png_set_strip_16(s->png);
    // Palette to RGB, low-bit grey to 8 bits, tRNS to a real alpha channel.
    png_set_expand(s->png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(s->png);
    if (!alpha) png_set_filler(s->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    if (png_get_rowbytes(s->png, s->info) != (png_size_t)width * 4)
        png_error(s->png, "unexpected row layout");

    s->image = AllocImage((int)width, (int)height);
    s->rows = (png_bytep*)malloc(sizeof(png_bytep) * height);
    s->block = (png_bytep)malloc((size_t)width * height * 4);
    if (!s->image.pixels || !s->rows || !s->block) {
        ShowMessageBox("PNG:  Out of Memory", " ");
        png_error(s->png, "out of memory");
    }
    for (png_uint_32 y = 0; y < height; y++) s->rows[y] = s->block + (size_t)y * width * 4;
    png_read_image(s->png, s->rows);
    png_read_end(s->png, s->endInfo);

    const png_bytep p = s->block;
    uint32_t* out = s->image.pixels;
    size_t count = (size_t)width * height;
    for (size_t i = 0; i < count; i++) {
        const png_bytep q = p + i * 4;
        out[i] = (uint32_t)q[3] << 24 | (uint32_t)q[0] << 16 | (uint32_t)q[1] << 8 | q[2];
    }
    s->image.hasAlpha = alpha ? 1 : 0;
}

Image DecodePNG(MemFile file) {
    // Kept on the heap behind a pointer that is never changed after setjmp,
    // so its contents are well defined when libpng jumps back.
    DecodeState* s = (DecodeState*)calloc(1, sizeof(DecodeState));
    if (!s) {
        ShowMessageBox("PNG:  Out of Memory", " ");
        return Image();
    }
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, (png_voidp) "somefile", nullptr,
                                    nullptr);
    if (s->png) s->info = png_create_info_struct(s->png);
    if (s->info) s->endInfo = png_create_info_struct(s->png);
    if (!s->png || !s->info || !s->endInfo) {
        ShowMessageBox("PNG:  Out of Memory", " ");
        Release(s, false);
        free(s);
        return Image();
    }
    if (setjmp(png_jmpbuf(s->png))) {
        printf("%s", file.name);
        fflush(stdout);
        Release(s, false);
        free(s);
        return Image();
    }
    DecodeInto(s, &file);
    Release(s, true);
    Image result = s->image;
    free(s);
    FreeMemFile(file);
    return result;
}
