// The capture's SHA-256 against the standard's test vectors, fed whole and in
// pieces that straddle the 64-byte blocks.
#include <gtest/gtest.h>

#include <string>

#include "tools/capture/sha256.h"

// The loop feeds each message twice, in one Sha256Hex call and then through Add and Hex, and both
// must give the published digest. The empty message makes the second pass call Hex with no Add
// before it. The million letters fill exactly 15625 blocks, so that padding starts on a block
// boundary.
TEST(Sha256, StandardVectors) {
    struct Case { std::string message, digest; } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sha256Hex(c.message.data(), c.message.size()), c.digest) << c.message.size();
        // The same message in uneven pieces.
        Sha256 h;
        // Piece sizes run 1, 4, 13, 40, 121 and so on, with the last cut to what is left. The
        // 112-byte message splits as 1, 4, 13, 40 and 54, so its last piece starts at byte 58 and
        // crosses the boundary at 64.
        size_t at = 0, piece = 1;
        while (at < c.message.size()) {
            size_t n = std::min(piece, c.message.size() - at);
            h.Add(c.message.data() + at, n);
            at += n;
            piece = piece * 3 + 1;
        }
        EXPECT_EQ(h.Hex(), c.digest) << "in pieces, " << c.message.size();
    }
}

// Messages whose padding falls on each side of the length field's boundary.
TEST(Sha256, PaddingAroundTheBlockEnd) {
    // Padding is a marker byte, zeros and an 8-byte length. With 55 letters it just fits, 55 + 1 +
    // 8 = 64; 56 push the length into a second block, 63 leave room for the marker alone, and 64
    // leave all padding to the next block.
    struct Case { size_t length; const char* digest; } cases[] = {
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const Case& c : cases) {
        std::string m(c.length, 'a');
        EXPECT_EQ(Sha256Hex(m.data(), m.size()), c.digest) << c.length;
    }
}
