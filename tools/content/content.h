// The content generator's shared pieces: the list of files it makes and the
// writers that turn pictures into file bytes. Every maker is deterministic:
// the same bytes on every run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/image.h"
#include "media/png_write.h"

struct ContentFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct ContentPack {
    std::vector<ContentFile> files;
    void Add(const std::string& name, std::vector<uint8_t> bytes);
    // Writes every file into a zip archive at the top level, deflated, with a
    // fixed time stamp so that the archive is the same bytes on every run.
    bool WriteZip(const char* path) const;
};


// Makers, one per group of content files.
void MakeLoadingScreens(ContentPack& pack);  // "load.png", "load_320.png"
void MakeSoundtrack(ContentPack& pack);      // "demo03b.xm"
void MakeFirstPartsContent(ContentPack& pack);      // parts 1 to 4 (and 9)
void MakeRemainingPartsContent(ContentPack& pack);  // parts 5 to 8
