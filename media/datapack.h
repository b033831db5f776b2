// Finds content files by name: a loose file in the working directory, then
// "data/" + name, then the entry of that name in the open zip archive
// (ASCII case-insensitive). Loose files win so that one asset can be
// replaced without rebuilding the archive.
#pragma once
#include "media/memfile.h"

struct PackIndex;

class DataPack {
public:
    DataPack() = default;
    ~DataPack();
    DataPack(const DataPack&) = delete;
    DataPack& operator=(const DataPack&) = delete;

    // Opens a zip archive; 1 on success (it becomes the archive searched),
    // 0 when it cannot be opened (the previous archive, if any, stays). Only
    // a regular file is opened. A failure prints one line on stderr naming
    // the archive and the reason (not found, not a regular file, empty, not
    // a zip archive, damaged or truncated).
    int Open(const char* archiveName);

    // Never fails: a file that is not found gives size 0. Refused with a
    // message, giving size 0: a name of more than 31 characters, and a name
    // that leaves the content (see IsContentName). Only regular files count
    // as loose files; one that exists but cannot be read is skipped with a
    // warning naming it, and the lookup goes on. Every line said about a
    // file that gives no data is recorded in its fault (MemFile::fault); an
    // empty name looks nothing up and says nothing.
    MemFile Load(const char* name);

    void* zip = nullptr;  // unzFile of the open archive, or null
    int isOpen = 0;       // 1 once an archive has been opened
    PackIndex* index = nullptr;  // the open archive's entries by name, or null
};

// The one process-wide data pack.
extern DataPack Pack;

// Content names are relative and stay inside the content: not absolute, and
// no ".." path component. 1 for such a name.
int IsContentName(const char* name);
// The rule, for messages that refuse a name.
extern const char* const kContentNameRule;
