// Part 2 without its wall picture: with "finfin.png" missing the part goes on
// with what it got, and an empty texture draws no tunnel. On a beat the
// crossfade still brings in the offscreen image, which no tunnel was drawn
// into: it must be black, never what its allocation happened to hold. The
// allocator is made to fill every new block with a pattern (glibc's
// M_PERTURB; under AddressSanitizer its own fill byte does the same), so a
// block left as allocated shows in the frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/msgbox.h"
#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "parts/tunnels.h"
#include "render3d/renderer.h"
#include "tests/parts_test_util.h"
#include "tests/test_util.h"

namespace {

// New allocations filled with ~byte until the guard ends (glibc only).
struct AllocationPattern {
    explicit AllocationPattern(int byte) {
#if defined(__GLIBC__)
        mallopt(M_PERTURB, byte);
#else
        (void)byte;
#endif
    }
    ~AllocationPattern() {
#if defined(__GLIBC__)
        mallopt(M_PERTURB, 0);
#endif
    }
};

}  // namespace

TEST(TunnelsMissingWallTest, CrossfadeWithoutTheWallBringsInBlack) {
    ScreenGuard screen(64, 48);
    ASSERT_EQ(AllocScreen(), 1);
    InitRenderer();
    // No pack and an empty working folder: "finfin.png" (and the overlay) are
    // not found.
    void* savedZip = Pack.zip;
    int savedOpen = Pack.isOpen;
    Pack.zip = nullptr;
    Pack.isOpen = 0;
    int savedBoxes = MessageBoxesEnabled;
    MessageBoxesEnabled = 0;
    float savedDelta = Timer.delta;
    ScopedDir empty;

    for (int byte : {0x5A, 0xC3}) {
        RebuildPartStates();
        TunnelsState& state = Tunnels;
        {
            AllocationPattern pattern(byte);
            TunnelsPart.init();
        }
        ASSERT_TRUE(IsEmpty(state.texture));
        ASSERT_FALSE(IsEmpty(state.offscreen));

        const size_t count = (size_t)Screen.width * Screen.height;
        std::vector<uint32_t> before(count);
        for (size_t i = 0; i < count; i++) before[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
        std::copy(before.begin(), before.end(), Screen.pixels);

        // A beat, then a quarter of a second: the crossfade's factor is
        // trunc((1 - 0.25) * 255) = 191.
        TunnelsPart.sync(1);
        Timer.delta = 0.25f;
        TunnelsPart.render();

        // Without the wall no tunnel covers the Screen: the part clears it
        // (the leftover pixels go), and the crossfade must bring in black,
        // not what the offscreen allocation held.
        std::vector<uint32_t> expected(count, 0), black(count, 0);
        Image e{Screen.width, Screen.height, expected.data(), 0};
        Image b{Screen.width, Screen.height, black.data(), 0};
        CrossfadeImage(e, b, 191);
        EXPECT_EQ(std::vector<uint32_t>(Screen.pixels, Screen.pixels + count), expected)
            << "allocations filled with 0x" << std::hex << (~byte & 0xFF);

    }
    RebuildPartStates();

    Timer.delta = savedDelta;
    MessageBoxesEnabled = savedBoxes;
    Pack.zip = savedZip;
    Pack.isOpen = savedOpen;
    FreeImage(Screen);
    free(ScreenRows);
    ScreenRows = nullptr;
    InitRenderer();
}
