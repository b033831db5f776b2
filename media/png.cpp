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
    const char* name;    // the file's name, for messages
    char reason[160];    // libpng's (or our) reason for giving up
};

// libpng's errors and warnings as one stderr line each that names the file
// (its default handlers print the reason alone).
static void OnPNGError(png_structp png, png_const_charp message) {
    DecodeState* s = (DecodeState*)png_get_error_ptr(png);
    snprintf(s->reason, sizeof(s->reason), "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

static void OnPNGWarning(png_structp png, png_const_charp message) {
    DecodeState* s = (DecodeState*)png_get_error_ptr(png);
    fprintf(stderr, "PNG %s: warning: %s\n", s->name, message ? message : "");
    fflush(stderr);
}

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
    // The message cites the limit the image breaks.
    char limit[160];
    if (width > kMaxPNGSide || height > kMaxPNGSide) {
        snprintf(limit, sizeof(limit), "it is %lux%lu pixels; a side may be at most %u",
                 (unsigned long)width, (unsigned long)height, kMaxPNGSide);
        png_error(s->png, limit);
    }
    if ((unsigned long)width * height > kMaxPNGPixels) {
        snprintf(limit, sizeof(limit), "it is %lux%lu pixels; at most %lu pixels in all",
                 (unsigned long)width, (unsigned long)height, kMaxPNGPixels);
        png_error(s->png, limit);
    }

    // An RGB image stays opaque even with a tRNS chunk: its one transparent
    // colour is not honoured, as for every colour-type-2 image.
    bool hasTRNS = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0 &&
                   colourType != PNG_COLOR_TYPE_RGB;
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTRNS;
    if (bitDepth == 16) png_set_strip_16(s->png);
    // Palette to RGB, low-bit grey to 8 bits, tRNS to a real alpha channel.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
    if (!(colourType & PNG_COLOR_MASK_COLOR) && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(s->png);
    if (hasTRNS) png_set_tRNS_to_alpha(s->png);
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
        png_error(s->png, "out of memory for its pixels");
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
    s->name = file.name[0] ? file.name : "(no name)";
    if (file.size <= 0) {
        // A load that failed has said why (damaged, out of memory...).
        if (file.fault == FILE_FAULT_NONE) {
            fprintf(stderr, "PNG %s cannot be decoded: the file is missing or empty\n", s->name);
            fflush(stderr);
        }
        free(s);
        return Image();
    }
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, OnPNGError, OnPNGWarning);
    if (s->png) s->info = png_create_info_struct(s->png);
    if (s->info) s->endInfo = png_create_info_struct(s->png);
    if (!s->png || !s->info || !s->endInfo) {
        ShowMessageBox("PNG:  Out of Memory", " ");
        Release(s, false);
        free(s);
        return Image();
    }
    if (setjmp(png_jmpbuf(s->png))) {
        fprintf(stderr, "PNG %s cannot be decoded: %s\n", s->name, s->reason);
        fflush(stderr);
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
