// The frame of a video fit for upload: the show's picture enlarged by the
// largest whole factor that fits the chosen frame size, every show pixel a
// sharp K x K square (no smoothing, which a video site's own scaling would add
// and then blur further), centred on black.
#pragma once
#include <cstdint>

// A frame size and where the enlarged picture sits in it.
struct VideoFrameLayout {
    int width = 0, height = 0;  // the video's frame size
    int factor = 0;             // whole enlargement; 0 when the picture does not fit
    int left = 0, top = 0;      // the picture's top-left corner in the frame (even)
};

// Reads "WxH" (both even, 2..8192: yuv420p needs even sizes). False when the
// text is not such a size.
bool ParseVideoSize(const char* text, int* width, int* height);

// The largest whole factor K with K*srcW <= width and K*srcH <= height, and
// the picture's place, centred (rounded down to even offsets, so that the
// 2x2 chroma blocks of yuv420p line up with the picture's edges).
VideoFrameLayout FitVideoFrame(int srcW, int srcH, int width, int height);

// Writes the whole frame (layout.width x layout.height words): black around,
// each source pixel repeated into a factor x factor square.
void ScaleIntoVideoFrame(const uint32_t* src, int srcW, int srcH, const VideoFrameLayout& layout,
                         uint32_t* frame);
