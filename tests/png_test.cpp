// PNG decoding against the PngSuite files: sizes, hand-checked pixels, every
// colour type, interlacing, and damaged files that must not crash.
#include <dirent.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/msgbox.h"
#include "media/png.h"
#include "tests/test_util.h"

// DecodePNG frees the file's data only after a successful decode; a refused
// file stays with the caller, as with LoadTexture.
static Image DecodeAndRelease(MemFile file) {
    Image img = DecodePNG(file);
    if (!img.pixels) FreeMemFile(file);
    return img;
}

static Image DecodeCorpus(const std::string& name) {
    std::string bytes = ReadFile(CorpusDir() + "/png/" + name);
    testing::internal::CaptureStdout();
    Image img = DecodeAndRelease(MakeMemFile(name, bytes));
    testing::internal::GetCapturedStdout();
    return img;
}


static uint32_t At(const Image& img, int x, int y) { return img.pixels[y * img.width + x]; }

TEST(DecodePNG, HandCheckedPixelsForEveryColourType) {
    REQUIRE_CORPUS();
    struct Case {
        const char* file;
        int x, y;
        uint32_t pixel;
        int hasAlpha;
    } cases[] = {
        {"basn0g08.png", 1, 1, 0xFF212121, 0},  // grey ramp: value y * 32 + x
        {"basi0g08.png", 1, 1, 0xFF212121, 0},  // same picture, interlaced
        {"basn0g01.png", 0, 0, 0xFFFFFFFF, 0},  // 1-bit grey
        {"basn2c08.png", 1, 0, 0xFFFFFFFE, 0},  // RGB: filler alpha 255
        {"basn2c16.png", 1, 0, 0xFFF7FF00, 0},  // 16-bit RGB keeps the high bytes
        {"basn3p08.png", 0, 1, 0xFF110000, 0},  // palette without transparency
        {"basn4a08.png", 1, 1, 0x08F6F6F6, 1},  // grey + alpha
        {"basn6a08.png", 1, 0, 0x08FF0008, 1},  // RGBA keeps its alpha
        {"basn6a16.png", 6, 1, 0x10D3FF00, 1},  // 16-bit RGBA: high bytes
        {"tbbn3p08.png", 0, 0, 0x00FFFFFF, 1},  // palette with a tRNS chunk
    };
    for (const Case& c : cases) {
        Image img = DecodeCorpus(c.file);
        ASSERT_EQ(img.width, 32) << c.file;
        ASSERT_EQ(img.height, 32) << c.file;
        EXPECT_EQ(At(img, c.x, c.y), c.pixel) << c.file << std::hex << " got " << At(img, c.x, c.y);
        EXPECT_EQ(img.hasAlpha, c.hasAlpha) << c.file;
        FreeImage(img);
    }
}

// Interlaced files must decode to exactly the same pixels as their plain twins.
TEST(DecodePNG, InterlacedFilesMatchTheirPlainTwins) {
    REQUIRE_CORPUS();
    for (const char* kind : {"0g01", "0g08", "0g16", "2c08", "2c16", "3p01", "3p08", "4a08",
                             "4a16", "6a08", "6a16"}) {
        Image plain = DecodeCorpus(std::string("basn") + kind + ".png");
        Image inter = DecodeCorpus(std::string("basi") + kind + ".png");
        ASSERT_FALSE(IsEmpty(plain)) << kind;
        ASSERT_EQ(inter.width, plain.width) << kind;
        ASSERT_EQ(inter.height, plain.height) << kind;
        EXPECT_EQ(inter.hasAlpha, plain.hasAlpha) << kind;
        EXPECT_EQ(memcmp(inter.pixels, plain.pixels, (size_t)plain.width * plain.height * 4), 0)
            << kind;
        FreeImage(plain);
        FreeImage(inter);
    }
}

// Every valid file decodes to its true size: sNN files are NxN, the rest 32x32.
// Where ImageMagick is installed it serves as an independent decoder for the
// 8-bit-or-less files, compared pixel by pixel.
TEST(DecodePNG, EveryValidCorpusFileDecodesToItsTrueSize) {
    REQUIRE_CORPUS();
    bool haveConvert = system("command -v convert >/dev/null 2>&1") == 0;
    DIR* d = opendir((CorpusDir() + "/png").c_str());
    ASSERT_NE(d, nullptr);
    int decoded = 0, compared = 0;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 4 || name.substr(name.size() - 4) != ".png" || name[0] == 'x') {
            continue;
        }
        Image img = DecodeCorpus(name);
        int side = name[0] == 's' ? std::stoi(name.substr(1, 2)) : 32;
        EXPECT_EQ(img.width, side) << name;
        EXPECT_EQ(img.height, side) << name;
        ASSERT_NE(img.pixels, nullptr) << name;
        decoded++;
        bool sixteen = name.find("16") != std::string::npos;
        if (haveConvert && !sixteen) {
            // ImageMagick's text dump gives the stored values (no gamma).
            std::string cmd = "convert '" + CorpusDir() + "/png/" + name +
                              "' -depth 8 txt:- 2>/dev/null";
            FILE* p = popen(cmd.c_str(), "r");
            char line[256];
            int pixels = 0;
            while (fgets(line, sizeof(line), p)) {
                int x, y, v[4] = {0, 0, 0, 255};
                if (line[0] == '#') continue;
                int n = sscanf(line, "%d,%d: (%d,%d,%d,%d)", &x, &y, &v[0], &v[1], &v[2], &v[3]);
                if (n < 5) continue;
                uint32_t a = img.hasAlpha ? (uint32_t)v[3] : 255;
                uint32_t want = a << 24 | (uint32_t)v[0] << 16 | (uint32_t)v[1] << 8 | (uint32_t)v[2];
                ASSERT_EQ(At(img, x, y), want) << name << " " << x << "," << y;
                pixels++;
            }
            pclose(p);
            ASSERT_EQ(pixels, side * side) << name;
            compared++;
        }
        FreeImage(img);
    }
    closedir(d);
    EXPECT_GE(decoded, 40);
    if (haveConvert) {
        EXPECT_GE(compared, 25);
    }
}

TEST(DecodePNG, EveryCorruptCorpusFileGivesAnEmptyImage) {
    REQUIRE_CORPUS();
    DIR* d = opendir((CorpusDir() + "/png").c_str());
    ASSERT_NE(d, nullptr);
    int refused = 0;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] != 'x' || name.find(".png") == std::string::npos) continue;
        Image img = DecodeCorpus(name);
        EXPECT_TRUE(IsEmpty(img)) << name;
        EXPECT_EQ(img.pixels, nullptr) << name;
        refused++;
    }
    closedir(d);
    EXPECT_EQ(refused, 14);
}

TEST(DecodePNG, EmptyFilePrintsTheNameAndGivesAnEmptyImage) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Image img = DecodePNG(MakeMemFile("gone.png", ""));
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(IsEmpty(img));
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "PNG gone.png cannot be decoded: the file is missing or empty\n");
}

TEST(DecodePNG, TruncatedFileGivesAnEmptyImage) {
    REQUIRE_CORPUS();
    std::string bytes = ReadFile(CorpusDir() + "/png/basn2c08.png");
    for (size_t cut : {8ul, 33ul, bytes.size() / 2, bytes.size() - 12}) {
        testing::internal::CaptureStdout();
        Image img = DecodeAndRelease(MakeMemFile("cut.png", bytes.substr(0, cut)));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(IsEmpty(img)) << cut;
    }
}

static void Be32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; i--) s += (char)((v >> (i * 8)) & 0xFF);
}

static std::string Chunk(const char* type, const std::string& data) {
    std::string c;
    Be32(c, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    c += body;
    Be32(c, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
    return c;
}

TEST(DecodePNG, HugeDeclaredSizeIsRefusedWithAClearMessage) {
    std::string ihdr;
    Be32(ihdr, 100000);
    Be32(ihdr, 100000);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
                      Chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
                      Chunk("IEND", "");
    testing::internal::CaptureStderr();
    Image img = DecodeAndRelease(MakeMemFile("huge.png", png));
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsEmpty(img));
    EXPECT_EQ(out, "PNG huge.png cannot be decoded: it is 100000x100000 pixels; a side may be "
                   "at most 16384\n");
}

TEST(DecodePNG, SuccessfulDecodeTakesOwnershipOfTheFileData) {
    REQUIRE_CORPUS();
    // Under ASan a double free or a leak of the file's block would be reported.
    std::string bytes = ReadFile(CorpusDir() + "/png/basn3p04.png");
    MemFile f = MakeMemFile("basn3p04.png", bytes);
    Image img = DecodePNG(f);
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.hasAlpha, 0);
    EXPECT_EQ(At(img, 0, 0) >> 24, 0xFFu);
    FreeImage(img);
}

// A PNG of these rows (each a filter byte 0 and its samples) with the given
// chunks between IHDR and IDAT.
static std::string MakePNG(uint32_t w, uint32_t h, int bitDepth, int colourType,
                           const std::string& chunks, const std::string& rows) {
    std::string ihdr;
    Be32(ihdr, w);
    Be32(ihdr, h);
    ihdr += (char)bitDepth;
    ihdr += (char)colourType;
    ihdr += std::string(3, '\0');
    uLongf size = compressBound((uLong)rows.size());
    std::string z(size, '\0');
    compress((Bytef*)&z[0], &size, (const Bytef*)rows.data(), (uLong)rows.size());
    z.resize(size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + chunks + Chunk("IDAT", z) +
           Chunk("IEND", "");
}

TEST(DecodePNG, RGBWithATransparencyChunkStaysOpaque) {
    // Two pixels; the tRNS chunk names the first one's colour (16 bits per
    // sample). Both decode opaque, exactly as stored.
    std::string rows = std::string("\0", 1) + "\x10\x20\x30\x40\x50\x60";
    std::string trns("\x00\x10\x00\x20\x00\x30", 6);
    Image img = DecodeAndRelease(MakeMemFile("t.png", MakePNG(2, 1, 8, 2, Chunk("tRNS", trns), rows)));
    ASSERT_EQ(img.width, 2);
    EXPECT_EQ(img.hasAlpha, 0);
    EXPECT_EQ(At(img, 0, 0), 0xFF102030u);
    EXPECT_EQ(At(img, 1, 0), 0xFF405060u);
    FreeImage(img);
    // The same chunk on a palette image still makes that entry transparent.
    std::string plte("\x10\x20\x30\x40\x50\x60", 6);
    std::string prow = std::string("\0", 1) + std::string("\x00\x01", 2);
    Image pal = DecodeAndRelease(MakeMemFile(
        "p.png", MakePNG(2, 1, 8, 3, Chunk("PLTE", plte) + Chunk("tRNS", std::string("\x00", 1)), prow)));
    ASSERT_EQ(pal.width, 2);
    EXPECT_EQ(pal.hasAlpha, 1);
    EXPECT_EQ(At(pal, 0, 0), 0x00102030u);
    EXPECT_EQ(At(pal, 1, 0), 0xFF405060u);
    FreeImage(pal);
}

// Every refusal is one stderr line naming the file and the reason, nothing
// on stdout; a size refusal cites the limit the image breaks.
TEST(DecodePNG, RefusalsAreOneStderrLineWithTheNameAndTheReason) {
    std::string row1 = std::string("\0", 1) + std::string(3, '\x7f');
    std::string good = MakePNG(1, 1, 8, 2, "", row1);
    std::string badCRC = good;
    badCRC[29] ^= 0x01;  // IHDR's CRC
    struct Case {
        const char* what;
        std::string bytes;
        std::string line;
    } cases[] = {
        {"tall", MakePNG(1, 100000, 8, 2, "", row1),
         "PNG x.png cannot be decoded: it is 1x100000 pixels; a side may be at most 16384\n"},
        {"wide", MakePNG(20000, 1, 8, 2, "", row1),
         "PNG x.png cannot be decoded: it is 20000x1 pixels; a side may be at most 16384\n"},
        {"many", MakePNG(8192, 4096, 8, 2, "", row1),
         "PNG x.png cannot be decoded: it is 8192x4096 pixels; at most 16777216 pixels in all\n"},
        {"crc", badCRC, "PNG x.png cannot be decoded: IHDR: CRC error\n"},
        {"not png", "GIF89a.........", "PNG x.png cannot be decoded: Not a PNG file\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Image img = DecodeAndRelease(MakeMemFile("x.png", c.bytes));
        std::string err = testing::internal::GetCapturedStderr();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(IsEmpty(img)) << c.what;
        EXPECT_EQ(err, c.line) << c.what;
        EXPECT_EQ(out, "") << c.what;
    }
}
