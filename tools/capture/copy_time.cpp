/*
 * Times forty copies between two buffers allocated once and keeps the shortest, since
 * interruptions and a cold first pass can only lengthen a copy.
 */
#include "tools/capture/copy_time.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

double FrameCopyMs(int width, int height) {
    typedef std::chrono::steady_clock Clock;
    size_t words = (size_t)width * height;
    std::vector<uint32_t> from(words, 0x5A5A5A5Au), to(words, 0);
    // Larger than a real timing, so the first copy replaces it.
    double best = 1e30;
    for (int i = 0; i < 40; i++) {
        Clock::time_point t0 = Clock::now();
        memcpy(to.data(), from.data(), words * 4);
        Clock::time_point t1 = Clock::now();
        from[(size_t)i % words] = to[words - 1 - (size_t)i % words];  // keep the copies
        double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        if (ms < best) best = ms;
    }
    return best;
}
