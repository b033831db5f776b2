// Finds content files by name: a loose file in the working directory, then
// "data/" + name, then the entry of that name in the open zip archive
// (ASCII case-insensitive). Loose files win so that one asset can be
// replaced without rebuilding the archive.
#pragma once
#include "media/memfile.h"

class DataPack {
public:
    DataPack() = default;
    ~DataPack();
    DataPack(const DataPack&) = delete;
    DataPack& operator=(const DataPack&) = delete;

    // Opens a zip archive; 1 on success (it becomes the archive searched),
    // 0 when it cannot be opened (the previous archive, if any, stays).
    int Open(const char* archiveName);

    // Never fails: a file that is not found gives size 0. A name of more than
    // 31 characters is refused with a message and gives size 0.
    MemFile Load(const char* name);

    void* zip = nullptr;  // unzFile of the open archive, or null
    int isOpen = 0;
};

// The one process-wide data pack.
extern DataPack Pack;
