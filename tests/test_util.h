// Small helpers shared by the tests.
#pragma once
#include <string>
#include <vector>

#include "media/memfile.h"

// A MemFile over a malloc'd copy of the bytes (freed by its consumer).
MemFile MakeMemFile(const std::string& name, const std::string& bytes);

// Writes a zip archive with the given (name, contents) entries.
bool WriteTestZip(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries);

// A fresh empty directory that the test may chdir into; ScopedDir restores
// the previous working directory when it goes out of scope.
struct ScopedDir {
    ScopedDir();
    ~ScopedDir();
    std::string path;
    std::string previous;
};

void WriteFile(const std::string& path, const std::string& bytes);
// The whole file, "" when it cannot be read.
std::string ReadFile(const std::string& path);
std::string CorpusDir();  // "" when the shared corpus is absent

// Skips the calling test when the shared corpus is not beside the checkout.
#define REQUIRE_CORPUS()                                             \
    do {                                                             \
        if (CorpusDir().empty()) {                                   \
            GTEST_SKIP() << "the shared corpus is not present";      \
        }                                                            \
    } while (0)
