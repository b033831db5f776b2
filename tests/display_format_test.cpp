// Every SDL pixel format a window can report, mapped to the texture format
// frames are streamed in and the converter that fills it: the layouts the
// converter table serves keep their own format (the 15-bit ones too, which
// SDL reports with 15 bits and the table knows by 16), every other one falls
// back to ARGB8888 with the 32-bit copy. The table below is written out by
// hand from each format's channel masks.
#include <gtest/gtest.h>

#include <SDL.h>

#include "display/display.h"

namespace {

struct FormatRow {
    Uint32 native;
    PixelConverter converter;  // nullptr: falls back to ARGB8888
};

const FormatRow kFormats[] = {
    {SDL_PIXELFORMAT_XRGB8888, Convert32To32RGB},
    {SDL_PIXELFORMAT_ARGB8888, Convert32To32RGB},
    {SDL_PIXELFORMAT_XBGR8888, Convert32To32BGR},
    {SDL_PIXELFORMAT_ABGR8888, Convert32To32BGR},
    {SDL_PIXELFORMAT_BGR24, Convert32To24RGB},  // bytes B, G, R: red in the high byte
    {SDL_PIXELFORMAT_RGB24, Convert32To24BGR},
    {SDL_PIXELFORMAT_RGB565, Convert32To16RGB565},
    {SDL_PIXELFORMAT_BGR565, Convert32To16BGR565},
    {SDL_PIXELFORMAT_XRGB1555, Convert32To15RGB555},  // reported as 15 bits
    {SDL_PIXELFORMAT_XBGR1555, Convert32To15BGR555},
    {SDL_PIXELFORMAT_ARGB1555, Convert32To15RGB555},  // same colour masks, 16 bits
    {SDL_PIXELFORMAT_ABGR1555, Convert32To15BGR555},
    // No converter: the channels sit elsewhere, are narrower, or the format
    // has no channel masks at all.
    {SDL_PIXELFORMAT_RGBX8888, nullptr},
    {SDL_PIXELFORMAT_BGRX8888, nullptr},
    {SDL_PIXELFORMAT_RGBA8888, nullptr},
    {SDL_PIXELFORMAT_BGRA8888, nullptr},
    {SDL_PIXELFORMAT_ARGB2101010, nullptr},
    {SDL_PIXELFORMAT_RGBA5551, nullptr},
    {SDL_PIXELFORMAT_BGRA5551, nullptr},
    {SDL_PIXELFORMAT_ARGB4444, nullptr},
    {SDL_PIXELFORMAT_RGBA4444, nullptr},
    {SDL_PIXELFORMAT_ABGR4444, nullptr},
    {SDL_PIXELFORMAT_BGRA4444, nullptr},
    {SDL_PIXELFORMAT_XRGB4444, nullptr},
    {SDL_PIXELFORMAT_XBGR4444, nullptr},
    {SDL_PIXELFORMAT_RGB332, nullptr},
    {SDL_PIXELFORMAT_INDEX1LSB, nullptr},
    {SDL_PIXELFORMAT_INDEX1MSB, nullptr},
    {SDL_PIXELFORMAT_INDEX4LSB, nullptr},
    {SDL_PIXELFORMAT_INDEX4MSB, nullptr},
    {SDL_PIXELFORMAT_INDEX8, nullptr},
    {SDL_PIXELFORMAT_YV12, nullptr},
    {SDL_PIXELFORMAT_IYUV, nullptr},
    {SDL_PIXELFORMAT_YUY2, nullptr},
    {SDL_PIXELFORMAT_UYVY, nullptr},
    {SDL_PIXELFORMAT_YVYU, nullptr},
    {SDL_PIXELFORMAT_NV12, nullptr},
    {SDL_PIXELFORMAT_NV21, nullptr},
    {SDL_PIXELFORMAT_EXTERNAL_OES, nullptr},
    {SDL_PIXELFORMAT_UNKNOWN, nullptr},
};

}  // namespace

TEST(DisplayFormat, EverySDLFormatGetsItsConverterOrFallsBack) {
    PixelConverter savedConverter = Display.converter;
    const char* savedName = Display.formatName;
    for (const FormatRow& r : kFormats) {
        const char* name = SDL_GetPixelFormatName(r.native);
        Display.converter = nullptr;
        Display.formatName = "";
        uint32_t chosen = ChooseTextureFormat(r.native);
        if (r.converter) {
            EXPECT_EQ(chosen, r.native) << name;
            EXPECT_EQ(Display.converter, r.converter) << name;
            EXPECT_STREQ(Display.formatName, name);
        } else {
            EXPECT_EQ(chosen, (uint32_t)SDL_PIXELFORMAT_ARGB8888) << name;
            EXPECT_EQ(Display.converter, Convert32To32RGB) << name;
            EXPECT_STREQ(Display.formatName, "SDL_PIXELFORMAT_ARGB8888") << name;
        }
    }
    Display.converter = savedConverter;
    Display.formatName = savedName;
}
