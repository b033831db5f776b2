// The content tool's failures: a font it cannot open, an encoding that fails
// and an archive it cannot write each stop it with a line naming what
// failed and status 1, and leave no archive behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/image.h"
#include "tests/test_util.h"
#include "tools/content/content.h"
#include "tools/content/draw2d.h"

namespace {

struct ToolRun {
    int status = -1;     // the exit status, -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

// Runs the built vormark-content with the arguments (already quoted). A
// cross build's suite runs under an emulator, which VORMARK_RUNNER names
// (qemu-aarch64): the tool, built for the same target, runs under it too.
ToolRun RunContentTool(const std::string& args) {
    const char* runner = getenv("VORMARK_RUNNER");
    std::string command = std::string(runner && *runner ? runner : "") + (runner && *runner ? " " : "") +
                          VORMARK_BUILD_DIR "/vormark-content " + args + " 2>&1";
    ToolRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), p)) > 0) run.output.append(buffer, n);
    int status = pclose(p);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(ContentTool, EachFailureStopsNamingWhatFailedAndLeavesNoArchive) {
    std::string bold = FindFontFile("DejaVuSans-Bold.ttf");
    if (bold.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ScopedDir dir;
    // Font folders: none at all, a damaged first face, and only the first
    // face (so the tool gets past it and must name the second); then an
    // archive that cannot be created, after all the content is made.
    mkdir("damaged", 0755);
    WriteFile("damaged/DejaVuSans-Bold.ttf", std::string(600, 'x'));
    mkdir("onlybold", 0755);
    WriteFile("onlybold/DejaVuSans-Bold.ttf", ReadFile(bold));
    struct Case {
        const char* what;
        std::string args;
        std::string archive;            // must not exist afterwards ("" for none)
        std::vector<std::string> said;  // each must appear in the output
    };
    const std::string d = dir.path;
    const Case cases[] = {
        {"no font folder", "--font-dir " + d + "/nofonts " + d + "/a.pak", d + "/a.pak",
         {"DejaVuSans-Bold.ttf", d + "/nofonts"}},
        {"a damaged font", "--font-dir " + d + "/damaged " + d + "/b.pak", d + "/b.pak",
         {"cannot read the font", "DejaVuSans-Bold.ttf"}},
        {"the second font missing", "--font-dir " + d + "/onlybold " + d + "/c.pak", d + "/c.pak",
         {"font DejaVuSans.ttf not found", "cannot set the show's texts"}},
        {"no folder for the archive", d + "/missing/e.pak", "", {"cannot write " + d + "/missing/e.pak"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolRun run = RunContentTool(c.args);
        EXPECT_EQ(run.status, 1) << run.output;
        for (const std::string& s : c.said) EXPECT_NE(run.output.find(s), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("wrote"), std::string::npos) << run.output;
        EXPECT_TRUE(c.archive.empty() || !Exists(c.archive)) << c.archive;
    }
}

TEST(ContentTool, UnknownOptionGivesTheUsage) {
    ToolRun run = RunContentTool("--no-such-option");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage: vormark-content"), std::string::npos) << run.output;
}

// An encoder's failure (no bytes) stops the tool naming the file, for the
// PNG pictures and for any other file the pack is given.
TEST(ContentPackDeathTest, AnEncodingThatFailsStopsNamingTheFile) {
    ContentPack pack;
    EXPECT_EXIT(AddPNG(pack, "broken.png", Image(), false), testing::ExitedWithCode(1),
                "vormark-content: cannot encode broken.png as PNG");
    EXPECT_EXIT(pack.Add("song.xm", {}), testing::ExitedWithCode(1), "vormark-content: cannot encode song.xm");
    EXPECT_TRUE(pack.files.empty());
}

TEST(ContentPack, AddKeepsTheOrderAndReplacesInPlace) {
    ContentPack pack;
    pack.Add("b.png", {1});
    pack.Add("a.png", {2});
    pack.Add("b.png", {3, 4});
    ASSERT_EQ(pack.files.size(), 2u);
    EXPECT_EQ(pack.files[0].name, "b.png");
    EXPECT_EQ(pack.files[0].bytes, (std::vector<uint8_t>{3, 4}));
    EXPECT_EQ(pack.files[1].name, "a.png");
}

TEST(ContentPack, WritesItsFilesInOrderOrSaysItCannot) {
    ScopedDir dir;
    ContentPack pack;
    pack.Add("b.bin", {1, 2, 3});
    pack.Add("a.bin", {4});
    EXPECT_FALSE(pack.WriteZip("missing/out.pak"));
    ASSERT_TRUE(pack.WriteZip("out.pak"));
    unzFile zip = unzOpen("out.pak");
    ASSERT_NE(zip, nullptr);
    std::vector<std::pair<std::string, std::string>> entries;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char name[64];
        unz_file_info info;
        ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0), UNZ_OK);
        std::string bytes(info.uncompressed_size, '\0');
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        EXPECT_EQ(unzReadCurrentFile(zip, &bytes[0], (unsigned)bytes.size()), (int)bytes.size());
        unzCloseCurrentFile(zip);
        entries.emplace_back(name, bytes);
    }
    unzClose(zip);
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(entries, (Entries{{"b.bin", std::string("\1\2\3", 3)}, {"a.bin", std::string("\4", 1)}}));
}

// Writes the pack with files limited to 4 KiB (SIGXFSZ ignored, so a write
// past it fails instead of killing), then exits 0 when the write failed and
// left no archive. Runs in a death test's child, where the limit stays.
[[noreturn]] void WriteUnderSizeLimitAndExit(const ContentPack& pack) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    bool ok = pack.WriteZip("out.pak");
    exit(!ok && !Exists("out.pak") ? 0 : 3);
}

// A write that fails part way leaves no partial archive.
TEST(ContentPackDeathTest, AWriteThatFailsPartWayRemovesTheArchive) {
    ScopedDir dir;
    ContentPack pack;
    std::vector<uint8_t> noise(100000);
    uint32_t x = 1;
    for (uint8_t& b : noise) b = (uint8_t)((x = x * 1664525u + 1013904223u) >> 24);  // incompressible
    pack.Add("noise.bin", noise);
    EXPECT_EXIT(WriteUnderSizeLimitAndExit(pack), testing::ExitedWithCode(0), "");
}

// A pipe in the archive's place opens, then cannot seek: the write fails,
// and the pipe, which is not the tool's own file, stays.
TEST(ContentPack, AFailedWriteLeavesWhatIsNotARegularFile) {
    ScopedDir dir;
    ASSERT_EQ(mkfifo("pipe.pak", 0644), 0);
    // A reader that does not block, so that the writer's open goes through.
    int reader = open("pipe.pak", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ContentPack pack;
    pack.Add("a.bin", {1, 2, 3});
    EXPECT_FALSE(pack.WriteZip("pipe.pak"));
    close(reader);
    struct stat st;
    EXPECT_TRUE(stat("pipe.pak", &st) == 0 && S_ISFIFO(st.st_mode));
}

}  // namespace
