// The data pack: lookup order, case-insensitive archive entries, refusals,
// and the text-line reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "media/datapack.h"
#include "tests/test_util.h"

static std::string Contents(const MemFile& f) {
    return f.size ? std::string((const char*)f.data, (size_t)f.size) : std::string();
}

TEST(DataPack, LooseFileWinsOverDataFolderWhichWinsOverArchive) {
    ScopedDir dir;
    ASSERT_TRUE(WriteTestZip("data.pak", {{"a.txt", "from archive"},
                                          {"b.txt", "archive b"},
                                          {"c.txt", "archive c"}}));
    mkdir("data", 0755);
    WriteFile("a.txt", "loose a");
    WriteFile("data/a.txt", "data a");
    WriteFile("data/b.txt", "data b");
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    struct Case { const char* name; const char* expected; } cases[] = {
        {"a.txt", "loose a"}, {"b.txt", "data b"}, {"c.txt", "archive c"}};
    for (const Case& c : cases) {
        MemFile f = pack.Load(c.name);
        EXPECT_EQ(Contents(f), c.expected) << c.name;
        EXPECT_STREQ(f.name, c.name);
        EXPECT_EQ(f.pos, 0);
        FreeMemFile(f);
    }
}

TEST(DataPack, ArchiveEntriesMatchWithoutRegardToCase) {
    ScopedDir dir;
    ASSERT_TRUE(WriteTestZip("data.pak", {{"SCENE02.XML", "upper"}}));
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    MemFile f = pack.Load("scene02.xml");
    EXPECT_EQ(Contents(f), "upper");
    FreeMemFile(f);
}

TEST(DataPack, MissingFilesGiveSizeZeroAndOnlyTheArchiveLookupPrints) {
    ScopedDir dir;
    DataPack none;
    EXPECT_EQ(none.Open("nope.pak"), 0);
    testing::internal::CaptureStdout();
    MemFile f = none.Load("missing.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(f.size, 0);
    EXPECT_EQ(f.data, nullptr);

    ASSERT_TRUE(WriteTestZip("data.pak", {{"x", "y"}}));
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    testing::internal::CaptureStdout();
    MemFile g = pack.Load("missing.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nFile missing.png not found!\n");
    EXPECT_EQ(g.size, 0);
}

TEST(DataPack, ZeroLengthLooseFileIsEmptyAndSilent) {
    ScopedDir dir;
    WriteFile("empty.bin", "");
    DataPack pack;
    testing::internal::CaptureStdout();
    MemFile f = pack.Load("empty.bin");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(f.size, 0);
    EXPECT_EQ(f.data, nullptr);
}

TEST(DataPack, NamesLongerThanTheNameFieldAreRefused) {
    ScopedDir dir;
    std::string name31(31, 'n'), name32(32, 'n');
    WriteFile(name31, "ok");
    WriteFile(name32, "too long");
    DataPack pack;
    MemFile f = pack.Load(name31.c_str());
    EXPECT_EQ(Contents(f), "ok");
    FreeMemFile(f);
    testing::internal::CaptureStdout();
    MemFile g = pack.Load(name32.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g.size, 0);
    EXPECT_NE(out.find("longer than 31 characters"), std::string::npos) << out;
    EXPECT_EQ(g.name[31], 0);
}

TEST(DataPack, DamagedArchiveEntryIsRefusedNotHandedOut) {
    ScopedDir dir;
    std::string payload(4000, 'z');
    ASSERT_TRUE(WriteTestZip("data.pak", {{"big.bin", payload}}));
    // Flip bytes inside the compressed data: the inflate or CRC check fails.
    FILE* f = fopen("data.pak", "r+b");
    ASSERT_NE(f, nullptr);
    fseek(f, 30 + 7 + 2, SEEK_SET);
    unsigned char junk[6] = {0xde, 0xad, 0xbe, 0xef, 0x55, 0xaa};
    fwrite(junk, 1, sizeof(junk), f);
    fclose(f);
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    testing::internal::CaptureStdout();
    MemFile m = pack.Load("big.bin");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.size, 0);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_NE(out.find("big.bin"), std::string::npos);
}

TEST(DataPack, ASecondOpenReplacesTheArchiveSearched) {
    ScopedDir dir;
    ASSERT_TRUE(WriteTestZip("one.pak", {{"f", "one"}}));
    ASSERT_TRUE(WriteTestZip("two.pak", {{"f", "two"}}));
    DataPack pack;
    ASSERT_EQ(pack.Open("one.pak"), 1);
    ASSERT_EQ(pack.Open("two.pak"), 1);
    MemFile f = pack.Load("f");
    EXPECT_EQ(Contents(f), "two");
    FreeMemFile(f);
    // A failed open keeps the archive that was open.
    EXPECT_EQ(pack.Open("missing.pak"), 0);
    MemFile g = pack.Load("f");
    EXPECT_EQ(Contents(g), "two");
    FreeMemFile(g);
}

TEST(ReadMem, CopiesUpToTheEndAndThenNothing) {
    MemFile f = MakeMemFile("m", "abcdef");
    char buf[8] = {};
    int got = -1;
    ReadMem(f, buf, 4, got);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    ReadMem(f, buf, 4, got);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    ReadMem(f, buf, 4, got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(f.pos, 6);
    FreeMemFile(f);
}

struct LineCase {
    const char* text;
    std::vector<std::pair<std::string, int>> lines;  // (line, length)
};

TEST(ReadMemLine, SplitsCrLfAndBareLfLines) {
    const LineCase cases[] = {
        {"ab\r\ncd\r\n", {{"ab", 3}, {"cd", 3}}},
        {"\r\n", {{"", 1}}},
        {"\n", {{"", 0}}},
        // A bare line feed keeps the line's last character.
        {"ab\ncd\n", {{"ab", 2}, {"cd", 2}}},
        {"x\r\n\nyz\r\n", {{"x", 2}, {"", 0}, {"yz", 3}}},
    };
    for (const LineCase& c : cases) {
        MemFile f = MakeMemFile("t.xml", c.text);
        char buf[64];
        for (const auto& expected : c.lines) {
            int length = -1;
            ASSERT_EQ(ReadMemLine(f, buf, sizeof(buf), length), 1) << c.text;
            EXPECT_EQ(std::string(buf), expected.first) << c.text;
            EXPECT_EQ(length, expected.second) << c.text;
        }
        EXPECT_EQ(f.pos, f.size) << c.text;
        FreeMemFile(f);
    }
}

TEST(ReadMemLine, LineWithoutLineFeedIsAnErrorNamingTheFile) {
    const char* texts[] = {"no line end", "ok\r\nlast line without end"};
    for (const char* text : texts) {
        MemFile f = MakeMemFile("broken.xml", text);
        char buf[64];
        int length = 0;
        int rc = 1;
        testing::internal::CaptureStdout();
        while (rc == 1) rc = ReadMemLine(f, buf, sizeof(buf), length);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0);
        EXPECT_NE(out.find("ReadMemLine error!"), std::string::npos);
        EXPECT_NE(out.find("broken.xml"), std::string::npos);
        FreeMemFile(f);
    }
}

TEST(ReadMemLine, NeverWritesOutsideTheBuffer) {
    // A line longer than the buffer: the reader sees no line feed within the
    // buffer and refuses; the guard bytes after the buffer stay untouched.
    std::string text(100, 'q');
    text += "\r\n";
    MemFile f = MakeMemFile("long.xml", text);
    char storage[40];
    memset(storage, 0x5A, sizeof(storage));
    int length = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadMemLine(f, storage, 32, length), 0);
    testing::internal::GetCapturedStdout();
    for (int i = 32; i < 40; i++) EXPECT_EQ(storage[i], 0x5A);
    // A line feed in the buffer's very last byte is still inside it.
    MemFile g = MakeMemFile("edge.xml", std::string(31, 'e') + "\n");
    memset(storage, 0x5A, sizeof(storage));
    EXPECT_EQ(ReadMemLine(g, storage, 32, length), 1);
    EXPECT_EQ(length, 31);
    EXPECT_EQ(strlen(storage), 31u);
    for (int i = 32; i < 40; i++) EXPECT_EQ(storage[i], 0x5A);
    FreeMemFile(f);
    FreeMemFile(g);
}
