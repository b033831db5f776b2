// Row converters against their per-pixel layouts written out from the
// channel formulas, over odd row lengths so the SIMD blocks end in a scalar
// tail, and the layout table SelectConverter serves.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/convert.h"
#include "tests/test_util.h"

namespace {

// The bytes one pixel becomes, from R = bits 16..23, G = 8..15, B = 0..7.
typedef void (*PixelRef)(uint32_t p, uint8_t* out);

uint32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
uint32_t B(uint32_t p) { return p & 0xFF; }
// Stores the low byte first by shifting, so the expected bytes don't depend on the byte order of
// the machine running the test.
void Word32(uint32_t v, uint8_t* o) { for (int i = 0; i < 4; i++) o[i] = (v >> (8 * i)) & 0xFF; }
void Word16(uint32_t v, uint8_t* o) { o[0] = v & 0xFF; o[1] = (v >> 8) & 0xFF; }

void Ref32RGB(uint32_t p, uint8_t* o) { Word32(p, o); }
// Red and blue trade places and the top byte becomes zero, while Ref32RGB passes all four bytes
// through.
void Ref32BGR(uint32_t p, uint8_t* o) { Word32(B(p) << 16 | G(p) << 8 | R(p), o); }
// The layout names list channels from the high bits down, so in memory blue comes first here.
void Ref24RGB(uint32_t p, uint8_t* o) { o[0] = B(p); o[1] = G(p); o[2] = R(p); }
void Ref24BGR(uint32_t p, uint8_t* o) { o[0] = R(p); o[1] = G(p); o[2] = B(p); }
// Red keeps its top five bits in 11..15, green its top six in 5..10, blue its top five in 0..4.
// Low bits are cut off, not rounded: a channel value of 7 gives 0 in red or blue.
void Ref565(uint32_t p, uint8_t* o) { Word16((R(p) & 0xF8) << 8 | (G(p) & 0xFC) << 3 | B(p) >> 3, o); }
void RefB565(uint32_t p, uint8_t* o) { Word16((B(p) & 0xF8) << 8 | (G(p) & 0xFC) << 3 | R(p) >> 3, o); }
// Five bits per channel: red lands in bits 10..14, green in 5..9, blue in 0..4, and bit 15 stays
// zero.
void Ref555(uint32_t p, uint8_t* o) { Word16((R(p) & 0xF8) << 7 | (G(p) & 0xF8) << 2 | B(p) >> 3, o); }
void RefB555(uint32_t p, uint8_t* o) { Word16((B(p) & 0xF8) << 7 | (G(p) & 0xF8) << 2 | R(p) >> 3, o); }

// One converter with its reference. The bytes field is the size of an output pixel; CheckRow uses
// it for both the buffer size and the step between pixels, so it must agree with what ref writes.
struct Case {
    const char* name;
    PixelConverter convert;
    PixelRef ref;
    int bytes;
};
const Case kCases[] = {
    {"32RGB", Convert32To32RGB, Ref32RGB, 4},      {"32BGR", Convert32To32BGR, Ref32BGR, 4},
    {"24RGB", Convert32To24RGB, Ref24RGB, 3},      {"24BGR", Convert32To24BGR, Ref24BGR, 3},
    {"16RGB565", Convert32To16RGB565, Ref565, 2},  {"16BGR565", Convert32To16BGR565, RefB565, 2},
    {"15RGB555", Convert32To15RGB555, Ref555, 2},  {"15BGR555", Convert32To15BGR555, RefB555, 2},
};

// Converts count pixels into a buffer at a given byte offset and checks the
// bytes against the reference and that the guard bytes around the row stay.
void CheckRow(const Case& c, const std::vector<uint32_t>& src, int offset) {
    const size_t guard = 32, n = src.size() * c.bytes;
    // The whole buffer starts as 0xA5, so a stray write shows up as a changed byte on either side
    // of the row.
    std::vector<uint8_t> got(guard + offset + n + guard, 0xA5), want(n);
    c.convert(src.data(), got.data() + guard + offset, (int)src.size());
    for (size_t i = 0; i < src.size(); i++) c.ref(src[i], want.data() + i * c.bytes);
    // The untouched area in front includes the offset bytes as well as the guard. A failed ASSERT
    // only leaves CheckRow; the calling loop goes on to its next case.
    for (size_t i = 0; i < guard + offset; i++) ASSERT_EQ(got[i], 0xA5) << c.name << " wrote before the row";
    for (size_t i = 0; i < n; i++)
        ASSERT_EQ(got[guard + offset + i], want[i])
            << c.name << " byte " << i << " of " << src.size() << " pixels, pixel " << std::hex
            << src[i / c.bytes];
    for (size_t i = guard + offset + n; i < got.size(); i++)
        ASSERT_EQ(got[i], 0xA5) << c.name << " wrote past the row";
}

// Converts a single pixel and joins the two bytes low first. Only for the two-byte layouts, since
// out has no room for more.
uint16_t Convert16(PixelConverter c, uint32_t p) {
    uint8_t out[2];
    c(&p, out, 1);
    return (uint16_t)(out[0] | out[1] << 8);
}

}  // namespace

TEST(Converters, MatchTheirLayoutForOddRowLengths) {
    for (int level : SimdLevelsHere()) {
        SimdGuard simd(level);
        SCOPED_TRACE(SimdLevelName(level));
        // Seeded anew for each level, so every SIMD level converts the same pixels.
        std::mt19937 rng(21);
        for (const Case& c : kCases)
            for (int count : {1, 3, 7, 8, 13, 16, 17, 31, 641, 1280}) {
                std::vector<uint32_t> src(count);
                for (uint32_t& p : src) p = rng();  // random top byte too
                // Offsets 1 and 3 start the destination at an odd address, so a converter that
                // needs an aligned destination would fail here.
                for (int offset : {0, 1, 3}) CheckRow(c, src, offset);
            }
    }
}

TEST(Converters, ThirteenPixelsOfEveryChannelEdge) {
    // Each channel at values just below and above the bits the 5- and 6-bit
    // layouts drop.
    const uint32_t edges[] = {0, 3, 4, 7, 8, 0xF7, 0xF8, 0xFB, 0xFC, 0xFF};
    std::vector<uint32_t> src;
    // The shifted indexes give the channels different edges in one pixel: i = 1 yields 0x010308FC.
    // Thirteen pixels take each channel through all ten values, and the top byte holds i so that
    // it can't pass unnoticed into a result.
    for (int i = 0; i < 13; i++) src.push_back(edges[i % 10] << 16 | edges[(i + 3) % 10] << 8 | edges[(i + 7) % 10] | (uint32_t)i << 24);
    for (const Case& c : kCases) CheckRow(c, src, 0);
}

TEST(Converters, WhiteFillsEveryBitOfTheSixteenBitLayouts) {
    // Both whites must give the same result, which shows that the top byte doesn't reach the
    // 16-bit output.
    for (uint32_t white : {0x00FFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(Convert16(Convert32To16RGB565, white), 0xFFFF);
        EXPECT_EQ(Convert16(Convert32To16BGR565, white), 0xFFFF);
        EXPECT_EQ(Convert16(Convert32To15RGB555, white), 0x7FFF);
        EXPECT_EQ(Convert16(Convert32To15BGR555, white), 0x7FFF);
    }
}

TEST(Converters, LowestKeptBitOfEachChannelIn565) {
    // Red 8 becomes 0x0800, green 4 becomes 0x0020 and blue 8 becomes 0x0001, together 0x0821. Red
    // and blue are equal, so the BGR order gives the same word.
    uint32_t p = 8u << 16 | 4u << 8 | 8u;
    EXPECT_EQ(Convert16(Convert32To16RGB565, p), 0x0821);
    EXPECT_EQ(Convert16(Convert32To16BGR565, p), 0x0821);
    // One below each kept bit is dropped entirely.
    EXPECT_EQ(Convert16(Convert32To16RGB565, 7u << 16 | 3u << 8 | 7u), 0);
    // The same pixel inside a row of 16 goes through the SIMD block.
    std::vector<uint32_t> row(16, p);
    std::vector<uint8_t> out(32);
    Convert32To16RGB565(row.data(), out.data(), 16);
    for (int i = 0; i < 16; i++) EXPECT_EQ(out[i * 2] | out[i * 2 + 1] << 8, 0x0821) << i;
}

TEST(Converters, ThirtyTwoBitCopyKeepsTheTopByte) {
    // The first value has a different byte in each position, so a swapped or lost byte is visible;
    // the last has nothing but its top byte set, which the BGR converter must clear.
    uint32_t src[9] = {0xAB123456, 0, 0xFFFFFFFF, 1, 2, 3, 4, 5, 0x80000000};
    uint32_t out[9] = {};
    Convert32To32RGB(src, (uint8_t*)out, 9);
    for (int i = 0; i < 9; i++) EXPECT_EQ(out[i], src[i]);
    Convert32To32BGR(src, (uint8_t*)out, 9);
    EXPECT_EQ(out[0], 0x00563412u);
    EXPECT_EQ(out[8], 0u);
}

TEST(SelectConverter, PicksByBitCountAndMasks) {
    // The masks say where each channel sits in the destination pixel; want is compared as a
    // function address, with nullptr for a refused layout.
    struct Row { int bits; uint32_t r, g, b; PixelConverter want; };
    // Depth and all three masks have to match together. The 555 layouts are found under 16 bits,
    // not 15, and 0x7C00 with green 0x7E0 mixes 555 with 565, so it gets nullptr.
    const Row rows[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, Convert32To32RGB},
        {32, 0xFF, 0xFF00, 0xFF0000, Convert32To32BGR},
        {24, 0xFF0000, 0xFF00, 0xFF, Convert32To24RGB},
        {24, 0xFF, 0xFF00, 0xFF0000, Convert32To24BGR},
        {16, 0xF800, 0x7E0, 0x1F, Convert32To16RGB565},
        {16, 0x1F, 0x7E0, 0xF800, Convert32To16BGR565},
        {16, 0x7C00, 0x3E0, 0x1F, Convert32To15RGB555},
        {16, 0x1F, 0x3E0, 0x7C00, Convert32To15BGR555},
        // Layouts nobody converts to.
        {15, 0x7C00, 0x3E0, 0x1F, nullptr},
        {32, 0xF800, 0x7E0, 0x1F, nullptr},
        {16, 0xFF0000, 0xFF00, 0xFF, nullptr},
        {24, 0xF800, 0x7E0, 0x1F, nullptr},
        {32, 0xFF00, 0xFF0000, 0xFF, nullptr},
        {32, 0xFF000000, 0xFF0000, 0xFF00, nullptr},
        {16, 0x7C00, 0x7E0, 0x1F, nullptr},
        {8, 0xE0, 0x1C, 0x3, nullptr},
        {0, 0, 0, 0, nullptr},
        {32, 0, 0, 0, nullptr},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SelectConverter(r.bits, r.r, r.g, r.b), r.want)
            << r.bits << " " << std::hex << r.r << " " << r.g << " " << r.b;
}
