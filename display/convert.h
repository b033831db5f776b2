// Row converters from 0x00RRGGBB words to the display's pixel layouts.
// Lower bits are dropped, never rounded.
#pragma once
#include <cstdint>

typedef void (*PixelConverter)(const uint32_t* src, uint8_t* dst, int count);

void Convert32To32RGB(const uint32_t* src, uint8_t* dst, int count);
void Convert32To32BGR(const uint32_t* src, uint8_t* dst, int count);
void Convert32To24RGB(const uint32_t* src, uint8_t* dst, int count);
void Convert32To24BGR(const uint32_t* src, uint8_t* dst, int count);
void Convert32To16RGB565(const uint32_t* src, uint8_t* dst, int count);
void Convert32To16BGR565(const uint32_t* src, uint8_t* dst, int count);
void Convert32To15RGB555(const uint32_t* src, uint8_t* dst, int count);
void Convert32To15BGR555(const uint32_t* src, uint8_t* dst, int count);

// The converter for a layout given by its bit count and channel masks, or
// nullptr when there is none.
PixelConverter SelectConverter(int bits, uint32_t redMask, uint32_t greenMask,
                               uint32_t blueMask);

// Converts a whole frame of width x height pixels (rows one after another)
// into rows `pitch` bytes apart at dst, in bands of rows on the worker pool.
void ConvertFrame(PixelConverter convert, const uint32_t* src, int width, int height,
                  uint8_t* dst, int pitch);
