// Small helpers shared by the tests.
#pragma once
#include <string>
#include <vector>

#include "base/cpu.h"
#include "base/screen.h"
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

// The whole Screen state (size, frame buffer, row table), as saved by
// SaveScreen and put back by RestoreScreen.
struct SavedScreen {
    int width, height;
    Image image;
    int* rows;
};
inline SavedScreen SaveScreen() { return {ScreenWidth, ScreenHeight, Screen, ScreenRows}; }
inline void RestoreScreen(const SavedScreen& s) {
    ScreenWidth = s.width;
    ScreenHeight = s.height;
    Screen = s.image;
    ScreenRows = s.rows;
}

// Saves the whole Screen state and puts it back when it goes out of scope;
// the test may allocate and free its own.
struct ScreenGuard {
    SavedScreen saved = SaveScreen();
    ScreenGuard() = default;
    ScreenGuard(int width, int height) {
        ScreenWidth = width;
        ScreenHeight = height;
    }
    ~ScreenGuard() { RestoreScreen(saved); }
};

// Forces a SIMD level for its lifetime (SIMD_SCALAR, SIMD_SSE2 or SIMD_AVX2;
// a level the CPU lacks is lowered to what it has).
struct SimdGuard {
    explicit SimdGuard(int level) { ForceSimdLevel(level); }
    ~SimdGuard() { ForceSimdLevel(-1); }
};

// The SIMD levels this build and CPU can run, scalar first, to check each
// against the others.
inline std::vector<int> SimdLevelsHere() {
    std::vector<int> levels;
    for (int level = SIMD_SCALAR; level <= BestSimdLevel(); level++) levels.push_back(level);
    return levels;
}

// The content pack as a test found it. OpenBuildContent opens the build's
// generated data.pak in its place (false when there is none); RestorePack
// closes what was opened since and puts the found pack back.
struct SavedPack {
    void* zip = nullptr;  // Pack.zip
    int isOpen = 0;       // Pack.isOpen
};
SavedPack SavePack();
bool OpenBuildContent();
void RestorePack(const SavedPack& saved);

// Skips the calling test when the shared corpus is not beside the checkout.
#define REQUIRE_CORPUS()                                             \
    do {                                                             \
        if (CorpusDir().empty()) {                                   \
            GTEST_SKIP() << "the shared corpus is not present";      \
        }                                                            \
    } while (0)

// Death tests' children re-execute the test program (threads are running,
// which a plain fork would not carry over). Under an emulator
// (VORMARK_RUNNER, qemu for arm64) the program cannot execute itself, so
// there they fork.
void UseSafeDeathTests();
