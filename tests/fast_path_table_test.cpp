// base/cpu.h lists every routine that asks the SIMD switch (FastPaths). This
// holds the list to the sources: each routine it names is in its file and
// asks the switch there, and every file that asks the switch is listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/cpu.h"

namespace {

std::string ReadSource(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Calls of the switch in a source text: UseSSE2(), UseAVX2() and
// UseSSE2Natively().
int DispatchSites(const std::string& text) {
    int sites = 0;
    for (const char* ask : {"UseSSE2()", "UseAVX2()", "UseSSE2Natively()"}) {
        for (size_t at = text.find(ask); at != std::string::npos; at = text.find(ask, at + 1)) sites++;
    }
    return sites;
}

TEST(FastPathTable, EveryRoutineListedAsksTheSwitchInItsFile) {
    for (const FastPath& f : FastPaths) {
        SCOPED_TRACE(std::string(f.file) + " " + f.routine);
        std::string text = ReadSource(std::filesystem::path(VORMARK_SOURCE_DIR) / f.file);
        ASSERT_FALSE(text.empty()) << "file not found";
        size_t at = text.find(std::string(f.routine) + "(");
        ASSERT_NE(at, std::string::npos) << "routine not found";
        // The routine's body: up to the next function at the file's left edge.
        size_t end = text.find("\n}\n", at);
        EXPECT_GT(DispatchSites(text.substr(at, end - at)), 0) << "the routine does not ask the switch";
        EXPECT_TRUE(std::ifstream(std::string(VORMARK_SOURCE_DIR) + "/tests/" + f.test + ".cpp").good())
            << "no test " << f.test;
    }
}

TEST(FastPathTable, EveryFileThatAsksTheSwitchIsListed) {
    namespace fs = std::filesystem;
    std::map<std::string, int> listed;
    for (const FastPath& f : FastPaths) listed[f.file]++;
    int files = 0;
    for (const char* layer : {"base", "media", "display", "render3d", "scene", "parts", "driver", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(VORMARK_SOURCE_DIR) / layer)) {
            if (entry.path().extension() != ".cpp") continue;
            std::string rel = fs::relative(entry.path(), VORMARK_SOURCE_DIR).generic_string();
            int sites = DispatchSites(ReadSource(entry.path()));
            if (sites == 0) continue;
            files++;
            EXPECT_GT(listed[rel], 0) << rel << " asks the SIMD switch but is not in FastPaths";
        }
    }
    EXPECT_EQ(files, (int)listed.size()) << "FastPaths names a file that does not ask the switch";
}

}  // namespace
