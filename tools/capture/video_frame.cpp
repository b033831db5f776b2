/*
 * Parses a frame size, places an enlarged picture in it and paints the result. ScaleIntoVideoFrame
 * takes its bounds from the layout FitVideoFrame made and checks none itself, so the source size
 * must be the same in both calls.
 */
#include "tools/capture/video_frame.h"

#include <cstdio>
#include <cstring>

bool ParseVideoSize(const char* text, int* width, int* height) {
    int w = 0, h = 0, used = 0;
    // %n is not counted in sscanf's result: 640x480p still converts two numbers and is refused for
    // the leftover p.
    if (sscanf(text, "%dx%d%n", &w, &h, &used) != 2 || text[used] != '\0') return false;
    if (w < 2 || h < 2 || w > 8192 || h > 8192 || w % 2 || h % 2) return false;
    *width = w;
    *height = h;
    return true;
}

VideoFrameLayout FitVideoFrame(int srcW, int srcH, int width, int height) {
    VideoFrameLayout l;
    l.width = width;
    l.height = height;
    if (srcW <= 0 || srcH <= 0) return l;
    int kx = width / srcW, ky = height / srcH;
    l.factor = kx < ky ? kx : ky;
    if (l.factor < 1) {
        l.factor = 0;
        return l;
    }
    // A 320x240 picture in a 1366x1000 frame gets factor 4 and left 86 / 2 = 43, which clearing
    // the low bit makes 42.
    l.left = (width - srcW * l.factor) / 2 & ~1;
    l.top = (height - srcH * l.factor) / 2 & ~1;
    return l;
}

void ScaleIntoVideoFrame(const uint32_t* src, int srcW, int srcH, const VideoFrameLayout& l,
                         uint32_t* frame) {
    const int k = l.factor;
    const size_t w = (size_t)l.width;
    memset(frame, 0, w * (size_t)l.height * 4);
    if (k < 1) return;
    for (int y = 0; y < srcH; y++) {
        uint32_t* row = frame + (size_t)(l.top + y * k) * w + l.left;
        const uint32_t* s = src + (size_t)y * srcW;
        for (int x = 0; x < srcW; x++) {
            uint32_t p = s[x] & 0x00FFFFFFu;
            for (int i = 0; i < k; i++) row[x * k + i] = p;
        }
        // The other k-1 rows of the squares are copies of the first.
        for (int i = 1; i < k; i++) memcpy(row + (size_t)i * w, row, (size_t)srcW * k * 4);
    }
}
