// The zoom blurs. A row is walked one pixel at a time where a pixel's nearer
// pixel lies one to three places back in the same row (it must already hold
// its mixed value); everywhere else four pixels are mixed at once with SSE2,
// which gives the same bytes because none of the four reads another of the
// four after it was mixed. With AVX2 eight at once where none of the eight
// reads one of them. At the scalar level of the SIMD switch every pixel is
// mixed one at a time.
#include "parts/zoom_blur.h"

#include <cstdint>
#include <vector>

#include "base/cpu.h"
#include "base/screen.h"
#include "base/sse2.h"
#include "base/workers.h"

namespace {

// The four bytes of a pixel as 16-bit lanes of one 64-bit word: products of
// two bytes (at most 255 * 255) never carry into the next lane.
inline uint64_t SpreadBytes(uint32_t p) {
    uint64_t x = p;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}

inline uint32_t PackBytes(uint64_t x) {
    x &= 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return (uint32_t)(x | (x >> 16));
}

inline uint32_t MixPixel(uint32_t p, uint32_t q, uint32_t w) {
    return PackBytes((SpreadBytes(p) * w + SpreadBytes(q) * (255 - w)) >> 8);
}

inline __m128i Mix4(__m128i p, __m128i q, __m128i w, __m128i iw) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), w),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), iw));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), w),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), iw));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// Whole-pixel offset of a 16.16 accumulator: a floor division by 65536.
inline int WholeOffset(int64_t acc) { return (int)(acc >> 16); }

// The columns of one half row in walking order, with the column each one
// reads (indexed by column, so that four neighbours in memory can be
// gathered in one go whichever way the half is walked).
struct Segment {
    int first = 0;        // column walked first
    int dir = 1;          // +1 rightwards, -1 leftwards
    int count = 0;        // columns in the half
    int scalarCount = 0;  // leading columns to mix one by one when Q shares the row
    int wideScalarCount = 0;  // the same for eight at once (Q one to seven back)
    int readEnd = 0;      // one past the last column the half may read: the
                          // left half reads none right of its first column,
                          // which may be another thread's (the radial blur's
                          // quadrants run side by side)
    const int* source = nullptr;
};

// Tables grow to the widest image seen and are then reused: no allocation
// per frame.
std::vector<int> gLeftFromZero, gLeftFromStep, gRight;

// Columns first, first-1, ..., 1 with the accumulator starting at acc0 and
// falling by step per column.
Segment LeftSegment(std::vector<int>& table, int width, int first, int64_t acc0, int step) {
    if ((int)table.size() < width) table.resize(width);
    Segment s;
    s.first = first;
    s.readEnd = first + 1;
    s.dir = -1;
    s.count = first;
    int64_t acc = acc0;
    for (int i = 0; i < s.count; i++, acc -= step) {
        int x = first - i;
        table[x] = x - WholeOffset(acc);
        int back = table[x] - x;  // how many columns back in walking order
        if (back >= 1 && back <= 3) s.scalarCount = i + 1;
        if (back >= 1 && back <= 7) s.wideScalarCount = i + 1;
    }
    s.source = table.data();
    return s;
}

// Columns first, first+1, ..., width-1, accumulator from acc0 rising by step.
Segment RightSegment(std::vector<int>& table, int width, int first, int64_t acc0, int step) {
    if ((int)table.size() < width) table.resize(width);
    Segment s;
    s.first = first;
    s.readEnd = width;
    s.dir = 1;
    s.count = width - first > 0 ? width - first : 0;
    int64_t acc = acc0;
    for (int i = 0; i < s.count; i++, acc += step) {
        int x = first + i;
        table[x] = x - WholeOffset(acc);
        int back = x - table[x];
        if (back >= 1 && back <= 3) s.scalarCount = i + 1;
        if (back >= 1 && back <= 7) s.wideScalarCount = i + 1;
    }
    s.source = table.data();
    return s;
}

// Four columns at once from the i-th of the segment until fewer than four
// are left before `end`; returns where it stopped.
int MixFours(uint32_t* row, const uint32_t* near, const Segment& s, uint32_t w, int i, int end) {
    const int* src = s.source;
    const __m128i vw = _mm_set1_epi16((short)w);
    const __m128i viw = _mm_set1_epi16((short)(255 - w));
    for (; i + 4 <= end; i += 4) {
        int c = s.dir > 0 ? s.first + i : s.first - i - 3;  // lowest column of the four
        __m128i p = _mm_loadu_si128((const __m128i*)(row + c));
        __m128i q = _mm_setr_epi32((int)near[src[c]], (int)near[src[c + 1]], (int)near[src[c + 2]],
                                   (int)near[src[c + 3]]);
        _mm_storeu_si128((__m128i*)(row + c), Mix4(p, q, vw, viw));
    }
    return i;
}

#if VORMARK_AVX2
// Eight columns at once from the i-th of the segment on; returns where it
// stopped. From one column to the next the nearer column moves on by 0 or 1
// (the offsets are floors of a sum rising by at most a whole pixel), so the
// eight nearer pixels lie within eight neighbours from the first one's: one
// load and a permutation pick them, where those eight neighbours are all
// columns the half may read, else they are gathered one by one.
__attribute__((target("avx2"))) int MixEights(uint32_t* row, const uint32_t* near, const Segment& s,
                                              uint32_t w, int i) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i vw = _mm256_set1_epi16((short)w), viw = _mm256_set1_epi16((short)(255 - w));
    const int* src = s.source;
    for (; i + 8 <= s.count; i += 8) {
        int c = s.dir > 0 ? s.first + i : s.first - i - 7;  // lowest column of the eight
        __m256i at = _mm256_loadu_si256((const __m256i*)(src + c));
        int base = src[c];
        __m256i q;
        if (base + 8 <= s.readEnd && src[c + 7] - base < 8) {
            __m256i window = _mm256_loadu_si256((const __m256i*)(near + base));
            q = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(at, _mm256_set1_epi32(base)));
        } else {
            q = _mm256_i32gather_epi32((const int*)near, at, 4);
        }
        __m256i p = _mm256_loadu_si256((const __m256i*)(row + c));
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), vw),
                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), viw));
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), vw),
                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), viw));
        _mm256_storeu_si256((__m256i*)(row + c),
                            _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
    return i;
}
#endif

// Mixes one half row. `near` is the row the nearer pixels are read from; it
// may be `row` itself, and then a column whose nearer pixel lies one to
// three places back is mixed alone, and eight at once start only where none
// lies one to seven back (four at once bridge the columns between).
void MixSegment(uint32_t* row, const uint32_t* near, const Segment& s, uint32_t w) {
    const int* src = s.source;
    auto mixOne = [&](int i) {
        int x = s.first + s.dir * i;
        row[x] = MixPixel(row[x], near[src[x]], w);
    };
    int i = 0;
    int eightsFrom = 0;
    if (near == row) {
        for (; i < s.scalarCount && i < s.count; i++) mixOne(i);
        eightsFrom = s.wideScalarCount < s.count ? s.wideScalarCount : s.count;
    }
#if VORMARK_AVX2
    if (UseAVX2()) {
        i = MixFours(row, near, s, w, i, eightsFrom);
        for (; i < eightsFrom; i++) mixOne(i);
        i = MixEights(row, near, s, w, i);
    }
#endif
    if (UseSSE2()) i = MixFours(row, near, s, w, i, s.count);
    for (; i < s.count; i++) mixOne(i);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool Usable(const Image& image) { return !IsEmpty(image); }

// One horizontal blur as the bands see it.
struct HorizontalJob {
    uint32_t* pixels;      // the image's first pixel
    int width;             // pixels per row
    const Segment* left;   // the left half's columns
    const Segment* right;  // the right half's columns
    uint32_t mix;          // weight
};

void HorizontalBand(void* c, int y0, int y1) {
    const HorizontalJob& j = *(const HorizontalJob*)c;
    for (int y = y0; y < y1; y++) {
        uint32_t* row = j.pixels + (size_t)y * j.width;
        MixSegment(row, row, *j.left, j.mix);
        MixSegment(row, row, *j.right, j.mix);
    }
}

// One radial blur as the bands see it: the four quadrants.
struct RadialJob {
    uint32_t* pixels;                // the image's first pixel
    int width, height;               // its size
    int cy;                          // the centre row
    int step;                        // fraction of the distance, 1/65536
    uint32_t mix;                    // weight
    const Segment* leftFromZero;     // columns of the top-left quadrant
    const Segment* leftFromStep;     // columns of the bottom-left quadrant
    const Segment* right;            // columns of the right quadrants
};

// Quadrant q of the radial blur: 0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left.
void RadialQuadrant(const RadialJob& j, int q) {
    auto rowAt = [&](int y) { return j.pixels + (size_t)y * j.width; };
    const int step = j.step, cy = j.cy;
    if (q == 0) {
        // Top-left: rows cy..1, accY from 0 falling by step.
        int64_t accY = 0;
        for (int y = cy; y >= 1; y--, accY -= step)
            MixSegment(rowAt(y), rowAt(y - WholeOffset(accY)), *j.leftFromZero, j.mix);
    } else if (q == 1) {
        // Top-right: rows cy..1, accY from step falling by step.
        int64_t accY = step;
        for (int y = cy; y >= 1; y--, accY -= step)
            MixSegment(rowAt(y), rowAt(y - WholeOffset(accY)), *j.right, j.mix);
    } else if (q == 2) {
        // Bottom-right: rows cy+1..h-1, accY from step rising by step.
        int64_t accY = step;
        for (int y = cy + 1; y < j.height; y++, accY += step)
            MixSegment(rowAt(y), rowAt(y - WholeOffset(accY)), *j.right, j.mix);
    } else {
        // Bottom-left: rows cy+1..h-1, columns cx..1 with accX from step.
        int64_t accY = step;
        for (int y = cy + 1; y < j.height; y++, accY += step)
            MixSegment(rowAt(y), rowAt(y - WholeOffset(accY)), *j.leftFromStep, j.mix);
    }
}

// The quadrants as the pool hands them out when they are independent:
// diagonally opposite ones first, so that two threads start on different
// rows and, the quadrants being about equal, meet on the same rows only
// while one finishes. Side by side, each row's middle cache line (the left
// half's last column, the right half's first) went back and forth between
// the cores on every row: at 1280x1024 on two threads the blur took
// 0.42 ms a frame instead of 0.25.
const int kDiagonalFirst[4] = {0, 2, 1, 3};

void RadialBand(void* c, int i0, int i1) {
    for (int i = i0; i < i1; i++) RadialQuadrant(*(const RadialJob*)c, kDiagonalFirst[i]);
}

}  // namespace

void HorizontalZoomBlurImage(Image& image, int cx, int step, int weight) {
    if (!Usable(image)) return;
    const int w = image.width, h = image.height;
    cx = Clamp(cx, 0, w - 1);
    step = Clamp(step, 0, 65536);
    uint32_t mix = (uint32_t)weight & 0xFF;
    Segment left = LeftSegment(gLeftFromZero, w, cx, 0, step);
    Segment right = RightSegment(gRight, w, cx + 1, step, step);
    // Rows are independent, so each row's left half and then its right half
    // give the same result as all left halves before all right halves, and
    // the rows can be mixed in bands on the worker pool.
    HorizontalJob j{image.pixels, w, &left, &right, mix};
    RunPixelBands(h, w, HorizontalBand, &j);
}

void RadialZoomBlurImage(Image& image, int cx, int cy, int step, int weight) {
    if (!Usable(image)) return;
    const int w = image.width, h = image.height;
    cx = Clamp(cx, 0, w - 1);
    cy = Clamp(cy, 0, h - 1);
    step = Clamp(step, 0, 65536);
    uint32_t mix = (uint32_t)weight & 0xFF;
    Segment leftFromZero = LeftSegment(gLeftFromZero, w, cx, 0, step);
    Segment leftFromStep = LeftSegment(gLeftFromStep, w, cx, step, step);
    Segment right = RightSegment(gRight, w, cx + 1, step, step);
    RadialJob j{image.pixels, w, h, cy, step, mix, &leftFromZero, &leftFromStep, &right};
    // Below a whole step, every pixel's nearer pixel lies in its own
    // quadrant (the right quadrants start at column cx + 1 and read no
    // column left of it, the bottom ones likewise below row cy), so the four
    // quadrants are independent and run side by side on the worker pool. A
    // whole step (65536) reads across: the right quadrants read column cx,
    // the bottom ones row cy, which the quadrants before them have mixed, so
    // they run one after the other.
    if (step < 65536 && (long long)w * h >= 128 * 128)
        RunBands(4, RadialBand, &j);
    else
        for (int q = 0; q < 4; q++) RadialQuadrant(j, q);
}

void RadialZoomBlur(int cx, int cy, int step, int weight) {
    RadialZoomBlurImage(Screen, cx, cy, step, weight);
}

void HorizontalZoomBlur(int cx, int step, int weight) {
    HorizontalZoomBlurImage(Screen, cx, step, weight);
}
