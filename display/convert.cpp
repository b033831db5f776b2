#include "display/convert.h"

#include <cstring>

void Convert32To32RGB(const uint32_t* src, uint8_t* dst, int count) {
    memcpy(dst, src, (size_t)count * 4);
}
void Convert32To32BGR(const uint32_t* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; i++) {
        uint32_t p = src[i];
        uint32_t o = (p & 0xFF) << 16 | (p & 0xFF00) | ((p >> 16) & 0xFF);
        memcpy(dst + i * 4, &o, 4);
    }
}
void Convert32To24RGB(const uint32_t* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; i++) {
        uint32_t p = src[i];
        dst[i * 3] = p & 0xFF; dst[i * 3 + 1] = (p >> 8) & 0xFF; dst[i * 3 + 2] = (p >> 16) & 0xFF;
    }
}
void Convert32To24BGR(const uint32_t* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; i++) {
        uint32_t p = src[i];
        dst[i * 3] = (p >> 16) & 0xFF; dst[i * 3 + 1] = (p >> 8) & 0xFF; dst[i * 3 + 2] = p & 0xFF;
    }
}
static inline void Put16(uint8_t* d, uint32_t v) { d[0] = v & 0xFF; d[1] = (v >> 8) & 0xFF; }
void Convert32To16RGB565(const uint32_t* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; i++) {
        uint32_t p = src[i], r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        Put16(dst + i * 2, (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
    }
}
void Convert32To16BGR565(const uint32_t* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; i++) {
        uint32_t p = src[i], r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        Put16(dst + i * 2, (b & 0xF8) << 8 | (g & 0xFC) << 3 | r >> 3);
    }
}
void Convert32To15RGB555(const uint32_t* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; i++) {
        uint32_t p = src[i], r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        Put16(dst + i * 2, (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
    }
}
void Convert32To15BGR555(const uint32_t* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; i++) {
        uint32_t p = src[i], r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        Put16(dst + i * 2, (b & 0xF8) << 7 | (g & 0xF8) << 2 | r >> 3);
    }
}

PixelConverter SelectConverter(int bits, uint32_t r, uint32_t g, uint32_t b) {
    struct Row { int bits; uint32_t r, g, b; PixelConverter c; };
    static const Row table[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, Convert32To32RGB},
        {32, 0xFF, 0xFF00, 0xFF0000, Convert32To32BGR},
        {24, 0xFF0000, 0xFF00, 0xFF, Convert32To24RGB},
        {24, 0xFF, 0xFF00, 0xFF0000, Convert32To24BGR},
        {16, 0xF800, 0x7E0, 0x1F, Convert32To16RGB565},
        {16, 0x1F, 0x7E0, 0xF800, Convert32To16BGR565},
        {16, 0x7C00, 0x3E0, 0x1F, Convert32To15RGB555},
        {16, 0x1F, 0x3E0, 0x7C00, Convert32To15BGR555},
    };
    for (const Row& row : table)
        if (row.bits == bits && row.r == r && row.g == g && row.b == b) return row.c;
    return nullptr;
}
