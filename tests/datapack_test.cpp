// The data pack: lookup order, case-insensitive archive entries, refusals,
// and the text-line reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/datapack.h"
#include "media/png.h"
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

// As the README states: pack entries match in any case everywhere, loose
// files by the file system's rule, which is exact case here (Windows' is
// any case).
TEST(DataPack, LooseFilesMatchInExactCaseOnThisSystem) {
    ScopedDir dir;
    ASSERT_TRUE(WriteTestZip("data.pak", {{"scene.xml", "from the pack"}}));
    WriteFile("Scene.XML", "loose");
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    MemFile f = pack.Load("scene.xml");
    EXPECT_EQ(Contents(f), "from the pack");
    FreeMemFile(f);
    f = pack.Load("Scene.XML");
    EXPECT_EQ(Contents(f), "loose");
    FreeMemFile(f);
}

TEST(DataPack, MissingFilesGiveSizeZeroAndOnlyTheArchiveLookupPrints) {
    ScopedDir dir;
    DataPack none;
    testing::internal::CaptureStderr();
    EXPECT_EQ(none.Open("nope.pak"), 0);
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    MemFile f = none.Load("missing.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(f.size, 0);
    EXPECT_EQ(f.data, nullptr);

    ASSERT_TRUE(WriteTestZip("data.pak", {{"x", "y"}}));
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    testing::internal::CaptureStderr();
    MemFile g = pack.Load("missing.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "File missing.png not found!\n");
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
    testing::internal::CaptureStderr();
    MemFile g = pack.Load(name32.c_str());
    std::string out = testing::internal::GetCapturedStderr();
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
    testing::internal::CaptureStderr();
    MemFile m = pack.Load("big.bin");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.size, 0);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_NE(out.find("big.bin"), std::string::npos);
}

// A load that fails says why once, and records it (MemFile::fault), so the
// image decoder that gets the empty file adds no "missing or empty" line to
// a CRC failure or a loose file that could not be used.
TEST(DataPack, AFailedLoadIsReportedOnceWithItsReason) {
    ScopedDir dir;
    std::string payload(4000, 'z');
    ASSERT_TRUE(WriteTestZip("data.pak", {{"bad.png", payload}, {"inpack.png", "x"}}));
    FILE* f = fopen("data.pak", "r+b");
    ASSERT_NE(f, nullptr);
    fseek(f, 30 + 7 + 2, SEEK_SET);  // inside bad.png's compressed data
    unsigned char junk[6] = {0xde, 0xad, 0xbe, 0xef, 0x55, 0xaa};
    fwrite(junk, 1, sizeof(junk), f);
    fclose(f);
    ASSERT_EQ(mkdir("folder.png", 0755), 0);  // a loose "file" that is a folder
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    struct Case {
        const char* name;
        int fault;
        const char* err;  // all of stderr, from the load and the decode
    } cases[] = {
        {"bad.png", FILE_FAULT_DAMAGED, "File bad.png is damaged in the archive!\n"},
        {"folder.png", FILE_FAULT_SKIPPED, "File folder.png is skipped: it is a directory\n"},
        {"../up.png", FILE_FAULT_REFUSED, nullptr},
        {"gone.png", FILE_FAULT_NOT_FOUND, "File gone.png not found!\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        MemFile m = pack.Load(c.name);
        int fault = m.fault;
        Image image = DecodePNG(m);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(IsEmpty(image)) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
        if (c.err) {
            EXPECT_EQ(err, c.err) << c.name;
        } else {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
            EXPECT_NE(err.find("File ../up.png is refused: content names are relative"), std::string::npos) << err;
        }
        FreeMemFile(m);
    }
    // A file that was found says nothing and has no fault; a name of no
    // file looks nothing up and says nothing (its caller names what is
    // missing).
    testing::internal::CaptureStderr();
    MemFile found = pack.Load("inpack.png");
    MemFile none = pack.Load("");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(found.size, 1);
    EXPECT_EQ(found.fault, FILE_FAULT_NONE);
    EXPECT_EQ(none.size, 0);
    EXPECT_EQ(err, "");
    FreeMemFile(found);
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

// --- what counts as a loose file, names, archives ---------------------------

// What fn writes on stderr, through a temporary file (usable inside a death
// test's child, where gtest's capture is taken).
template <class Fn>
std::string StderrOf(Fn fn) {
    fflush(stderr);
    int saved = dup(2);
    FILE* tmp = tmpfile();
    dup2(fileno(tmp), 2);
    fn();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    rewind(tmp);
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), tmp)) > 0) text.append(buf, n);
    fclose(tmp);
    return text;
}

// Runs fn in a child process that a hang cannot keep: the child is killed
// after ten seconds, which fails the expectation instead of stopping the
// suite. fn returns the child's exit status.
template <class Fn>
void ExpectInChild(const char* what, Fn fn) {
    // The death test captures stderr itself; the child takes its own copy
    // with StderrOf.
    EXPECT_EXIT(
        {
            alarm(10);
            exit(fn());
        },
        testing::ExitedWithCode(0), "")
        << what;
}

TEST(DataPack, OnlyRegularFilesAreLooseFiles) {
    // Each non-regular thing named like a content file, in the working
    // directory or in data/, is skipped with a message naming it, and the
    // archive's entry is loaded; a named pipe must not block.
    struct Case {
        const char* what;
        const char* path;  // what is made, named like the content file
        void (*make)(const char*);
        const char* message;
    } cases[] = {
        {"folder", "tex.png", [](const char* p) { mkdir(p, 0755); }, "File tex.png is skipped: it is a directory"},
        {"folder in data/", "data/tex.png", [](const char* p) { mkdir(p, 0755); },
         "File data/tex.png is skipped: it is a directory"},
        {"named pipe", "tex.png", [](const char* p) { mkfifo(p, 0644); },
         "File tex.png is skipped: it is a named pipe"},
        {"named pipe in data/", "data/tex.png", [](const char* p) { mkfifo(p, 0644); },
         "File data/tex.png is skipped: it is a named pipe"},
        {"device", "tex.png", [](const char* p) { (void)!symlink("/dev/zero", p); },
         "File tex.png is skipped: it is a device"},
        {"link loop", "tex.png", [](const char* p) { (void)!symlink(p, p); },
         "File tex.png is skipped: Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        ScopedDir dir;
        ASSERT_TRUE(WriteTestZip("data.pak", {{"tex.png", "from the pack"}}));
        mkdir("data", 0755);
        c.make(c.path);
        ExpectInChild(c.what, [&] {
            DataPack pack;
            if (!pack.Open("data.pak")) return 2;
            MemFile f;
            std::string err = StderrOf([&] { f = pack.Load("tex.png"); });
            if (Contents(f) != "from the pack") return 3;
            if (err != std::string(c.message) + "\n") {
                fprintf(stderr, "got: %s", err.c_str());
                return 4;
            }
            return 0;
        });
    }
}

TEST(DataPack, AnUnreadableLooseFileIsSkippedWithAMessage) {
    ScopedDir dir;
    chmod(dir.path.c_str(), 0755);
    ASSERT_TRUE(WriteTestZip("data.pak", {{"a.txt", "from the pack"}}));
    chmod("data.pak", 0644);
    WriteFile("a.txt", "locked");
    chmod("a.txt", 0);
    ExpectInChild("no read permission", [] {
        // Root reads anything: the child gives up its rights first.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
        DataPack pack;
        if (!pack.Open("data.pak")) return 3;
        MemFile f;
        std::string err = StderrOf([&] { f = pack.Load("a.txt"); });
        if (Contents(f) != "from the pack") return 4;
        if (err != "File a.txt is skipped: Permission denied\n") {
            fprintf(stderr, "got: %s", err.c_str());
            return 5;
        }
        return 0;
    });
}

TEST(DataPack, NamesThatLeaveTheContentAreRefused) {
    ScopedDir dir;
    mkdir("sub", 0755);
    WriteFile("sub/in.txt", "inside");
    WriteFile("a..b.txt", "dots inside a name");
    ASSERT_TRUE(WriteTestZip("data.pak", {{"../up.txt", "entry"}, {"/abs.txt", "entry"}}));
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    for (const char* name : {"/etc/hostname", "/etc/passwd", "../up.txt", "sub/../sub/in.txt", "..",
                             "sub/..", "/abs.txt"}) {
        testing::internal::CaptureStderr();
        MemFile f = pack.Load(name);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(f.size, 0) << name;
        EXPECT_EQ(f.data, nullptr) << name;
        EXPECT_EQ(err, std::string("File ") + name + " is refused: " + kContentNameRule + "\n")
            << name;
    }
    for (const char* name : {"sub/in.txt", "a..b.txt"}) {
        MemFile f = pack.Load(name);
        EXPECT_NE(f.size, 0) << name;
        FreeMemFile(f);
    }
}

// One rule on every system: what Windows reads as a root, a drive, a
// device, a stream or a parent is refused on Linux and in the browser too,
// so a description cannot behave differently on one of them.
TEST(DataPack, ContentNamesAreRelativePathsOfPlainPartsOnEverySystem) {
    const char* refused[] = {
        "/etc/passwd", "\\windows\\win.ini", "..", "../x", "..\\evil.mot", "a\\..\\..\\b",
        "sub/..", "./x", ".", "a//b", "a/", "a\\", "\\\\server\\share\\x", "//server/share/x",
        "\\\\?\\C:\\x", "\\\\.\\PhysicalDrive0", "C:", "C:foo", "c:/windows/win.ini",
        "Z:\\etc\\hostname", "intro.xml:stream", "intro.xml::$DATA", "a/b:c", "CON", "con",
        "NUL.txt", "nul.tar.gz", "Com1", "lpt9.mot", "COM1 .mot", "sub/aux", "sub\\PRN.xml",
        "conin$", "CONOUT$", "LPT\xc2\xb9", "COM\xb2", "x.", "x ", ".. ", ". .", "a*.xml",
        "a?.xml", "a\"b", "a<b", "a>b", "a|b", "a\tb", "a\x7f" "b", "a\x01"};
    for (const char* name : refused) EXPECT_EQ(IsContentName(name), 0) << name;
    const char* accepted[] = {"intro.xml", "a..b.txt", "sub/in.txt", "sub\\in.txt",
                              "console.png", "nul0.txt", "com10.mot", "lpt.mot", "COM",
                              ".hidden", "...x", "con_", "x y.png", "\xc3\xa9t\xc3\xa9.png", ""};
    for (const char* name : accepted) EXPECT_EQ(IsContentName(name), 1) << name;
}

TEST(DataPack, ABackslashSeparatesOnEverySystem) {
    ScopedDir dir;
    mkdir("sub", 0755);
    WriteFile("sub/in.txt", "inside");
    WriteFile("..\\evil.txt", "a file whose name holds a backslash");
    ASSERT_TRUE(WriteTestZip("data.pak", {{"pk/entry.txt", "entry"}}));
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    MemFile f = pack.Load("sub\\in.txt");
    EXPECT_EQ(Contents(f), "inside");
    FreeMemFile(f);
    f = pack.Load("PK\\Entry.txt");
    EXPECT_EQ(Contents(f), "entry");
    FreeMemFile(f);
    std::string err = StderrOf([&] { f = pack.Load("..\\evil.txt"); });
    EXPECT_EQ(f.size, 0);
    EXPECT_EQ(err, std::string("File ..\\evil.txt is refused: ") + kContentNameRule + "\n");
}

// A two-entry archive's bytes, and data.pak as those bytes less the last n.
static std::string TestZipBytes() {
    WriteTestZip("whole.zip", {{"intro.xml", "<demo/>\r\n"}, {"a.txt", "a"}});
    FILE* f = fopen("whole.zip", "rb");
    std::string bytes(4096, '\0');
    size_t n = fread(&bytes[0], 1, bytes.size(), f);
    fclose(f);
    bytes.resize(n);
    return bytes;
}
static void CutTestZip(size_t n) {
    std::string bytes = TestZipBytes();
    WriteFile("data.pak", bytes.substr(0, bytes.size() - n));
}

TEST(DataPack, AnArchiveThatCannotBeReadIsReportedOnceWithTheReason) {
    struct Case {
        const char* what;
        void (*make)();
        const char* reason;
    } cases[] = {
        {"missing", [] {}, "not found"},
        {"empty", [] { WriteFile("data.pak", ""); }, "the file is empty"},
        {"not a zip", [] { WriteFile("data.pak", "<demo>\r\n</demo>\r\n"); }, "not a zip archive"},
        {"truncated",
         [] {
             WriteTestZip("whole.zip", {{"a.txt", std::string(3000, 'a')}});
             FILE* f = fopen("whole.zip", "rb");
             std::string bytes(4096, '\0');
             size_t n = fread(&bytes[0], 1, bytes.size(), f);
             fclose(f);
             WriteFile("data.pak", bytes.substr(0, n / 2));  // the directory is lost
         },
         "damaged or truncated zip archive (its central directory is unreadable)"},
        // The end record that minizip reads past the end of the file.
        {"end record cut by 10 bytes", [] { CutTestZip(10); },
         "truncated zip archive (its end record is cut short)"},
        {"end record cut by 1 byte", [] { CutTestZip(1); },
         "truncated zip archive (its end record is cut short)"},
        {"end record gone", [] { CutTestZip(22); },
         "damaged or truncated zip archive (its central directory is unreadable)"},
        {"second directory entry damaged",
         [] {
             std::string bytes = TestZipBytes();
             size_t at = bytes.rfind("PK\x01\x02");
             bytes[at + 2] = 9;
             WriteFile("data.pak", bytes);
         },
         "damaged zip archive (its directory counts 2 entries, of which 1 can be read)"},
        {"folder", [] { mkdir("data.pak", 0755); }, "it is a directory"},
        {"named pipe", [] { mkfifo("data.pak", 0644); }, "it is a named pipe"},
    };
    for (const Case& c : cases) {
        ScopedDir dir;
        c.make();
        ExpectInChild(c.what, [&] {
            DataPack pack;
            int opened = 0;
            MemFile f;
            std::string err = StderrOf([&] {
                opened = pack.Open("data.pak");
                f = pack.Load("intro.xml");
            });
            std::string want = std::string("Data pack data.pak cannot be read: ") + c.reason +
                               "; only loose files are used\n";
            if (opened != 0 || f.size != 0) return 2;
            if (err != want) {
                fprintf(stderr, "got: %s", err.c_str());
                return 3;
            }
            return 0;
        });
    }
}

static void Le(std::string& s, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) s += (char)((v >> (8 * i)) & 0xFF);
}

// One stored entry as "zip -fz" writes it: the 32-bit size fields hold
// 0xFFFFFFFF and the real uncompressed size is in the zip64 extra field.
static std::string Zip64Archive(const std::string& name, const std::string& data, uint32_t crc) {
    std::string extra;
    Le(extra, 1, 2);
    Le(extra, 8, 2);
    Le(extra, data.size(), 8);
    std::string local;
    Le(local, 0x04034b50, 4);
    Le(local, 45, 2);
    Le(local, 0, 2);  // flags
    Le(local, 0, 2);  // stored
    Le(local, 0, 4);  // time, date
    Le(local, crc, 4);
    Le(local, data.size(), 4);
    Le(local, 0xFFFFFFFFu, 4);
    Le(local, name.size(), 2);
    Le(local, extra.size(), 2);
    local += name + extra + data;
    std::string central;
    Le(central, 0x02014b50, 4);
    Le(central, 45, 2);
    Le(central, 45, 2);
    Le(central, 0, 2);
    Le(central, 0, 2);
    Le(central, 0, 4);
    Le(central, crc, 4);
    Le(central, data.size(), 4);
    Le(central, 0xFFFFFFFFu, 4);
    Le(central, name.size(), 2);
    Le(central, extra.size(), 2);
    Le(central, 0, 2);  // comment
    Le(central, 0, 2);  // disk
    Le(central, 0, 2);  // internal attributes
    Le(central, 0, 4);  // external attributes
    Le(central, 0, 4);  // local header at 0
    central += name + extra;
    std::string end;
    Le(end, 0x06054b50, 4);
    Le(end, 0, 4);
    Le(end, 1, 2);
    Le(end, 1, 2);
    Le(end, central.size(), 4);
    Le(end, local.size(), 4);
    Le(end, 0, 2);
    return local + central + end;
}

TEST(DataPack, Zip64EntriesReadWithTheirRealSizeAndCRC) {
    std::string text = "written with zip64 size fields\r\n";
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)text.data(), (uInt)text.size());
    struct Case {
        const char* what;
        uint32_t crc;
        const char* expected;  // null: refused as damaged
    } cases[] = {{"intact", crc, text.c_str()}, {"wrong CRC", crc ^ 1, nullptr}};
    for (const Case& c : cases) {
        ScopedDir dir;
        WriteFile("data.pak", Zip64Archive("scene.xml", text, c.crc));
        DataPack pack;
        ASSERT_EQ(pack.Open("data.pak"), 1) << c.what;
        testing::internal::CaptureStderr();
        MemFile f = pack.Load("SCENE.XML");
        std::string err = testing::internal::GetCapturedStderr();
        if (c.expected) {
            EXPECT_EQ(Contents(f), c.expected) << c.what;
            EXPECT_EQ(err, "") << c.what;
        } else {
            EXPECT_EQ(f.size, 0) << c.what;
            EXPECT_EQ(err, "File SCENE.XML is damaged in the archive!\n") << c.what;
        }
        FreeMemFile(f);
    }
}

// An entry named "intro.xml\0evil" is not "intro.xml": it is skipped with a
// line when the archive opens, and the other entries are found.
TEST(DataPack, AnEntryNameHoldingANulIsSkipped) {
    ScopedDir dir;
    ASSERT_TRUE(WriteTestZip("whole.zip", {{"intro.xml!evil", "evil"}, {"a.txt", "a"}}));
    FILE* in = fopen("whole.zip", "rb");
    std::string bytes(4096, '\0');
    bytes.resize(fread(&bytes[0], 1, bytes.size(), in));
    fclose(in);
    for (size_t at; (at = bytes.find("intro.xml!")) != std::string::npos;) bytes[at + 9] = '\0';
    WriteFile("data.pak", bytes);
    DataPack pack;
    int opened = 0;
    std::string err = StderrOf([&] { opened = pack.Open("data.pak"); });
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(err, "Data pack data.pak: the entry intro.xml\\0... is skipped: its name holds a NUL byte\n");
    MemFile f;
    err = StderrOf([&] { f = pack.Load("intro.xml"); });
    EXPECT_EQ(f.size, 0);
    EXPECT_EQ(err, "File intro.xml not found!\n");
    f = pack.Load("a.txt");
    EXPECT_EQ(Contents(f), "a");
    FreeMemFile(f);
}

// The entries are found through an index made when the archive opens: many
// entries, names that differ in case (the first in the archive wins, as a
// walk from the start finds it), names of the 31-character limit.
TEST(DataPack, EveryEntryOfALargeArchiveIsFound) {
    ScopedDir dir;
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 1000; i++)
        entries.push_back({"file" + std::to_string(i) + ".mot", "contents " + std::to_string(i)});
    entries.push_back({"Twice.png", "first"});
    entries.push_back({"twice.PNG", "second"});
    entries.push_back({std::string(31, 'n'), "long"});
    ASSERT_TRUE(WriteTestZip("data.pak", entries));
    DataPack pack;
    ASSERT_EQ(pack.Open("data.pak"), 1);
    for (int i = 0; i < 1000; i += 7) {
        std::string name = "FILE" + std::to_string(i) + ".mot";
        MemFile f = pack.Load(name.c_str());
        EXPECT_EQ(Contents(f), "contents " + std::to_string(i)) << name;
        FreeMemFile(f);
    }
    MemFile t = pack.Load("TWICE.png");
    EXPECT_EQ(Contents(t), "first");
    FreeMemFile(t);
    MemFile l = pack.Load(std::string(31, 'N').c_str());
    EXPECT_EQ(Contents(l), "long");
    FreeMemFile(l);
}
