#include "media/datapack.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

DataPack Pack;

// Nothing the demo loads comes near this; a larger size is a damaged
// archive or a file that is not ours, refused before anything is allocated.
static const long kMaxFileSize = 256L * 1024 * 1024;

DataPack::~DataPack() {
    if (zip) unzClose((unzFile)zip);
}

int DataPack::Open(const char* archiveName) {
    unzFile z = unzOpen(archiveName);
    if (!z) return 0;
    if (zip) unzClose((unzFile)zip);
    zip = z;
    isOpen = 1;
    return 1;
}

static bool ReadLooseFile(FILE* f, MemFile& file) {
    if (fseek(f, 0, SEEK_END) != 0) return false;
    long size = ftell(f);
    if (size < 0 || size > kMaxFileSize) {
        printf("\nFile %s is too large to load!\n", file.name);
        return false;
    }
    if (fseek(f, 0, SEEK_SET) != 0) return false;
    if (size == 0) return true;
    file.data = (unsigned char*)malloc((size_t)size);
    if (!file.data) return false;
    if (fread(file.data, 1, (size_t)size, f) != (size_t)size) {
        printf("\nFile %s could not be read!\n", file.name);
        FreeMemFile(file);
        return false;
    }
    file.size = (int)size;
    return true;
}

MemFile DataPack::Load(const char* name) {
    MemFile file;
    if (!name) return file;
    size_t len = strlen(name);
    if (len >= sizeof(file.name)) {
        printf("\nFile name '%.64s%s' is longer than %d characters!\n", name,
               len > 64 ? "..." : "", (int)sizeof(file.name) - 1);
        return file;
    }
    memcpy(file.name, name, len + 1);

    FILE* f = fopen(name, "rb");
    if (!f) {
        char path[64];
        snprintf(path, sizeof(path), "data/%s", name);
        f = fopen(path, "rb");
    }
    if (f) {
        ReadLooseFile(f, file);
        fclose(f);
        return file;
    }

    if (!isOpen || !zip) return file;
    unzFile z = (unzFile)zip;
    if (unzLocateFile(z, name, 2) != UNZ_OK) {
        printf("\nFile %s not found!\n", name);
        return file;
    }
    unz_file_info info;
    if (unzGetCurrentFileInfo(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        printf("\nFile %s could not be read from the archive!\n", name);
        return file;
    }
    if ((unsigned long)info.uncompressed_size > (unsigned long)kMaxFileSize) {
        printf("\nFile %s is too large to load!\n", name);
        return file;
    }
    int size = (int)info.uncompressed_size;
    if (size == 0) return file;
    file.data = (unsigned char*)malloc((size_t)size);
    if (!file.data) return file;
    // A damaged entry must not hand out a block of uninitialised bytes.
    bool ok = unzOpenCurrentFile(z) == UNZ_OK;
    if (ok) {
        int got = unzReadCurrentFile(z, file.data, (unsigned)size);
        ok = got == size;
        if (unzCloseCurrentFile(z) != UNZ_OK) ok = false;  // CRC mismatch
    }
    if (!ok) {
        printf("\nFile %s is damaged in the archive!\n", name);
        free(file.data);
        file.data = nullptr;
        return file;
    }
    file.size = size;
    return file;
}
