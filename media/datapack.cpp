#include "media/datapack.h"

#include <errno.h>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

DataPack Pack;

// Files are opened only for reading, never as a controlling terminal, and
// without blocking on what is not a regular file. Windows has none of these
// flags (nor pipes or sockets that stat shows), but needs binary mode, or its
// C library would turn CR LF into LF.
#ifdef _WIN32
static const int kOpenFlags = O_RDONLY | O_BINARY;
#else
static const int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) 0
#endif

// Nothing the demo loads comes near this; a larger size is a damaged
// archive or a file that is not ours, refused before anything is allocated.
static const long kMaxFileSize = 256L * 1024 * 1024;

// The archive's entries by lower-cased name, made once when it opens, so a
// load finds its entry without walking the central directory. The first
// entry of a name in directory order wins, as a walk from the start finds.
struct PackIndex {
    std::unordered_map<std::string, unz64_file_pos> entries;
};

const char* const kContentNameRule =
    "content names are relative paths of plain parts (no root, drive, device, stream, "
    "'..' or wildcard)";

// Windows' reserved device names: "CON", "nul.txt", "Com1 .mot" all name a
// device there, whatever the folder. Superscript digits count as digits
// (Latin-1 and UTF-8).
static bool IsDeviceName(const char* part, size_t n) {
    size_t base = 0;
    while (base < n && part[base] != '.') base++;
    while (base > 0 && part[base - 1] == ' ') base--;
    char up[8];
    if (base < 3 || base > 7) return false;
    for (size_t i = 0; i < base; i++)
        up[i] = (part[i] >= 'a' && part[i] <= 'z') ? (char)(part[i] - 32) : part[i];
    up[base] = 0;
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (strcmp(up, device) == 0) return true;
    if (strncmp(up, "COM", 3) != 0 && strncmp(up, "LPT", 3) != 0) return false;
    const unsigned char* digit = (const unsigned char*)up + 3;
    size_t rest = base - 3;
    if (rest == 1) return (digit[0] >= '0' && digit[0] <= '9') || digit[0] == 0xB9 ||
                          digit[0] == 0xB2 || digit[0] == 0xB3;
    return rest == 2 && digit[0] == 0xC2 && (digit[1] == 0xB9 || digit[1] == 0xB2 || digit[1] == 0xB3);
}

// One path part between separators. Refused: empty (a root, "a//b", a UNC
// "\\server"), "." and "..", a part ending in a dot or a blank (Windows
// drops those, so ". ." or ".. " would mean the parent there), a drive or a
// stream (any ':'), wildcards and the characters Windows keeps for itself
// ("\\?\" prefixes included), control characters, and device names.
static bool IsPlainPart(const char* part, size_t n) {
    if (n == 0 || part[n - 1] == '.' || part[n - 1] == ' ') return false;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)part[i];
        if (c < 32 || c == 127 || strchr(":*?\"<>|", c)) return false;
    }
    return !IsDeviceName(part, n);
}

int IsContentName(const char* name) {
    if (!name) return 0;
    if (!name[0]) return 1;  // nothing to find, and nothing outside either
    // '\\' separates like '/' on every system, so one name means the same
    // everywhere.
    for (const char* p = name;;) {
        size_t n = strcspn(p, "/\\");
        if (!IsPlainPart(p, n)) return 0;
        if (!p[n]) return 1;
        p += n + 1;
    }
}

static std::string Lowered(const char* s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    return out;
}

static const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

DataPack::~DataPack() {
    if (zip) unzClose((unzFile)zip);
    delete index;
}

// The end-of-directory record: 22 bytes from its signature "PK\5\6", then
// a comment of the length its last two bytes give. minizip finds the
// signature of a record cut short and reads past the end as if the record
// were whole, so that an archive that lost its last bytes would open with
// no entries. A record that is there must be whole.
static const char* EndRecordProblem(int fd, long long size) {
    const long long kRecord = 22, kMaxComment = 0xFFFF;
    long long from = size > kRecord + kMaxComment ? size - kRecord - kMaxComment : 0;
    std::string tail((size_t)(size - from), '\0');
    if (lseek(fd, (off_t)from, SEEK_SET) != (off_t)from)
        return "damaged or truncated zip archive (its end cannot be read)";
    size_t done = 0;
    while (done < tail.size()) {
        ssize_t got = read(fd, &tail[done], (unsigned)(tail.size() - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return "truncated zip archive (it became shorter while read)";
        done += (size_t)got;
    }
    for (size_t at = tail.size() >= 4 ? tail.size() - 4 + 1 : 0; at-- > 0;) {
        if (memcmp(&tail[at], "PK\5\6", 4) != 0) continue;
        if (at + kRecord > tail.size())
            return "truncated zip archive (its end record is cut short)";
        size_t comment = (unsigned char)tail[at + 20] | (unsigned char)tail[at + 21] << 8;
        if (at + kRecord + comment > tail.size())
            return "truncated zip archive (its end record's comment is cut short)";
        return nullptr;
    }
    return nullptr;  // no record at all: minizip refuses the archive itself
}

// Why the archive cannot be opened before minizip tries (it would block on
// a named pipe or a device), or null when it is a regular file with data.
static const char* ArchiveProblem(const char* archiveName, char* buffer, size_t size) {
    struct stat st;
    if (stat(archiveName, &st) != 0) {
        snprintf(buffer, size, "%s", errno == ENOENT ? "not found" : strerror(errno));
        return buffer;
    }
    if (!S_ISREG(st.st_mode)) {
        snprintf(buffer, size, "it is %s", KindOf(st.st_mode));
        return buffer;
    }
    if (st.st_size == 0) return "the file is empty";
    int fd = open(archiveName, kOpenFlags);
    if (fd < 0) {
        snprintf(buffer, size, "%s", strerror(errno));
        return buffer;
    }
    char magic[2] = {0, 0};
    ssize_t got = read(fd, magic, 2);
    // minizip looks for the directory at the end; the start tells a zip
    // archive that lost its end from a file that is no zip archive at all.
    if (got != 2 || magic[0] != 'P' || magic[1] != 'K') {
        close(fd);
        return "not a zip archive";
    }
    const char* cut = EndRecordProblem(fd, (long long)st.st_size);
    close(fd);
    return cut;
}

// Null when every entry the directory counts was walked, else why not: a
// directory that ends early or lists fewer entries than its end record
// counts is damaged, and the entries after the damage would be missing
// without a word.
static const char* BuildIndex(const char* archiveName, unzFile z, PackIndex& index,
                              char* buffer, size_t size) {
    unz_global_info64 global;
    if (unzGetGlobalInfo64(z, &global) != UNZ_OK)
        return "damaged zip archive (its end record is unreadable)";
    uint64_t walked = 0;
    int r = unzGoToFirstFile(z);
    for (; r == UNZ_OK; r = unzGoToNextFile(z)) {
        char name[64];
        unz_file_info64 info;
        r = unzGetCurrentFileInfo64(z, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
        if (r != UNZ_OK) break;
        walked++;
        // Longer stored names can never equal a requested name of at most
        // 31 characters; minizip leaves a name that fills the buffer open.
        if (info.size_filename >= sizeof(name)) continue;
        name[info.size_filename] = 0;
        // "intro.xml\0evil" would otherwise be indexed as "intro.xml".
        if (strlen(name) != info.size_filename) {
            fprintf(stderr, "Data pack %s: the entry %s\\0... is skipped: its name holds a NUL byte\n",
                    archiveName, name);
            fflush(stderr);
            continue;
        }
        unz64_file_pos pos;
        r = unzGetFilePos64(z, &pos);
        if (r != UNZ_OK) break;
        index.entries.emplace(Lowered(name), pos);
    }
    if ((r == UNZ_END_OF_LIST_OF_FILE || (r == UNZ_OK && global.number_entry == 0)) &&
        walked == global.number_entry)
        return nullptr;
    snprintf(buffer, size, "damaged zip archive (its directory counts %llu entries, of which %llu can be read)",
             (unsigned long long)global.number_entry, (unsigned long long)walked);
    return buffer;
}

static int RefuseArchive(const char* archiveName, const char* why, int anotherIsOpen) {
    fprintf(stderr, "Data pack %s cannot be read: %s; %s\n", archiveName, why,
            anotherIsOpen ? "the archive opened before stays in use" : "only loose files are used");
    fflush(stderr);
    return 0;
}

int DataPack::Open(const char* archiveName) {
    char reason[160];
    const char* why = ArchiveProblem(archiveName, reason, sizeof(reason));
    unzFile z = why ? nullptr : unzOpen64(archiveName);
    if (!z) {
        if (!why) why = "damaged or truncated zip archive (its central directory is unreadable)";
        return RefuseArchive(archiveName, why, isOpen);
    }
    PackIndex* newIndex = new PackIndex();
    why = BuildIndex(archiveName, z, *newIndex, reason, sizeof(reason));
    if (why) {
        unzClose(z);
        delete newIndex;
        return RefuseArchive(archiveName, why, isOpen);
    }
    if (zip) unzClose((unzFile)zip);
    delete index;
    zip = z;
    index = newIndex;
    isOpen = 1;
    return 1;
}

enum class Loose { kRead, kAbsent, kSkipped };

static void SkipLoose(const char* path, const char* why) {
    fprintf(stderr, "File %s is skipped: %s\n", path, why);
    fflush(stderr);
}

// Reads the loose file at path into file when it is a readable regular file.
// Only regular files are opened, and without blocking, so a named pipe,
// device or directory of that name is skipped instead of hanging or being
// taken for the file. A skip sets file.fault (its line is said).
static Loose ReadLoose(const char* path, MemFile& file) {
    struct stat st;
    file.fault = FILE_FAULT_SKIPPED;
    if (stat(path, &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            file.fault = FILE_FAULT_NONE;
            return Loose::kAbsent;
        }
        SkipLoose(path, strerror(errno));
        return Loose::kSkipped;
    }
    char why[160];
    if (!S_ISREG(st.st_mode)) {
        snprintf(why, sizeof(why), "it is %s", KindOf(st.st_mode));
        SkipLoose(path, why);
        return Loose::kSkipped;
    }
    int fd = open(path, kOpenFlags);
    if (fd < 0) {
        SkipLoose(path, strerror(errno));
        return Loose::kSkipped;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // replaced since the stat
        close(fd);
        SkipLoose(path, "it is not a regular file");
        return Loose::kSkipped;
    }
    if (st.st_size > kMaxFileSize) {
        close(fd);
        snprintf(why, sizeof(why), "%lld bytes is more than the %ld this program loads",
                 (long long)st.st_size, kMaxFileSize);
        SkipLoose(path, why);
        return Loose::kSkipped;
    }
    size_t size = (size_t)st.st_size;
    unsigned char* data = size ? (unsigned char*)malloc(size) : nullptr;
    if (size && !data) {
        close(fd);
        SkipLoose(path, "out of memory");
        file.fault = FILE_FAULT_NO_MEMORY;
        return Loose::kSkipped;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            snprintf(why, sizeof(why), "%s", got < 0 ? strerror(errno) : "it became shorter");
            free(data);
            close(fd);
            SkipLoose(path, why);
            return Loose::kSkipped;
        }
        done += (size_t)got;
    }
    close(fd);
    file.data = data;
    file.size = (int)size;
    file.fault = FILE_FAULT_NONE;
    return Loose::kRead;
}

// The real sizes of an entry written with zip64 fields ("zip -fz"): its
// 32-bit fields hold 0xFFFFFFFF and the sizes follow in the extra field
// 0x0001, which this minizip does not apply on 64-bit systems.
static void ApplyZip64Sizes(unz_file_info64& info, const unsigned char* extra, size_t size) {
    const uint64_t kMarker = 0xFFFFFFFFu;
    bool wantUncompressed = info.uncompressed_size == kMarker;
    bool wantCompressed = info.compressed_size == kMarker;
    if (!wantUncompressed && !wantCompressed) return;
    for (size_t at = 0; at + 4 <= size;) {
        unsigned id = extra[at] | extra[at + 1] << 8;
        size_t length = extra[at + 2] | extra[at + 3] << 8;
        const unsigned char* p = extra + at + 4;
        if (at + 4 + length > size) return;
        if (id == 0x0001) {
            auto u64 = [](const unsigned char* q) {
                uint64_t v = 0;
                for (int i = 7; i >= 0; i--) v = v << 8 | q[i];
                return v;
            };
            size_t used = 0;
            if (wantUncompressed && used + 8 <= length) info.uncompressed_size = u64(p + used), used += 8;
            if (wantCompressed && used + 8 <= length) info.compressed_size = u64(p + used), used += 8;
            return;
        }
        at += 4 + length;
    }
}

static void PackMessage(const char* name, const char* what) {
    fprintf(stderr, "File %s %s\n", name, what);
    fflush(stderr);
}

MemFile DataPack::Load(const char* name) {
    MemFile file;
    // No name names no file: nothing is looked up (its caller says what is
    // missing).
    if (!name || !name[0]) return file;
    size_t len = strlen(name);
    if (len >= sizeof(file.name)) {
        fprintf(stderr, "File name '%.64s%s' is longer than %d characters!\n", name,
                len > 64 ? "..." : "", (int)sizeof(file.name) - 1);
        file.fault = FILE_FAULT_REFUSED;
        return file;
    }
    memcpy(file.name, name, len + 1);
    if (!IsContentName(name)) {
        fprintf(stderr, "File %s is refused: %s\n", name, kContentNameRule);
        file.fault = FILE_FAULT_REFUSED;
        return file;
    }

    // '\\' is a separator on every system: the same name finds the same file.
    char local[sizeof(file.name)];
    memcpy(local, name, len + 1);
    for (char* c = local; *c; c++)
        if (*c == '\\') *c = '/';
    char path[64];
    snprintf(path, sizeof(path), "data/%s", local);
    int skipped = FILE_FAULT_NONE;  // why a loose file of the name was skipped, if one was
    for (const char* candidate : {(const char*)local, (const char*)path}) {
        if (ReadLoose(candidate, file) == Loose::kRead) return file;
        if (file.fault != FILE_FAULT_NONE) skipped = file.fault;
    }
    file.fault = skipped;

    if (!isOpen || !zip || !index) return file;
    unzFile z = (unzFile)zip;
    auto it = index->entries.find(Lowered(local));
    if (it == index->entries.end()) {
        // A loose file that was skipped has had its line; "not found"
        // would contradict it.
        if (skipped == FILE_FAULT_NONE) {
            PackMessage(name, "not found!");
            file.fault = FILE_FAULT_NOT_FOUND;
        }
        return file;
    }
    file.fault = FILE_FAULT_NONE;
    unz64_file_pos pos = it->second;
    unz_file_info64 info;
    unsigned char extra[512];
    if (unzGoToFilePos64(z, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(z, &info, nullptr, 0, extra, sizeof(extra), nullptr, 0) !=
            UNZ_OK) {
        PackMessage(name, "could not be read from the archive!");
        file.fault = FILE_FAULT_DAMAGED;
        return file;
    }
    size_t extraSize = info.size_file_extra < sizeof(extra) ? info.size_file_extra : sizeof(extra);
    ApplyZip64Sizes(info, extra, extraSize);
    if (info.uncompressed_size > (uint64_t)kMaxFileSize) {
        char text[120];
        snprintf(text, sizeof(text), "is too large to load (%llu bytes; at most %ld)!",
                 (unsigned long long)info.uncompressed_size, kMaxFileSize);
        PackMessage(name, text);
        file.fault = FILE_FAULT_TOO_LARGE;
        return file;
    }
    int size = (int)info.uncompressed_size;
    if (size == 0) return file;
    file.data = (unsigned char*)malloc((size_t)size);
    if (!file.data) {
        PackMessage(name, "does not fit in memory!");
        file.fault = FILE_FAULT_NO_MEMORY;
        return file;
    }
    // A damaged entry must not hand out a block of uninitialised bytes. The
    // CRC is checked here too: minizip checks it only when the size it read
    // from the header was the real one.
    // minizip's buffers and zlib's state and window are allocated while
    // the entry is opened and read: an entry that fails for want of memory
    // is not called damaged.
    int opened = unzOpenCurrentFile(z);
    bool ok = opened == UNZ_OK;
    bool noMemory = opened == UNZ_INTERNALERROR || opened == Z_MEM_ERROR;
    if (ok) {
        int got = unzReadCurrentFile(z, file.data, (unsigned)size);
        noMemory = got == Z_MEM_ERROR;
        ok = got == size && crc32(0, file.data, (uInt)size) == info.crc;
        if (unzCloseCurrentFile(z) != UNZ_OK) ok = false;
    }
    if (!ok) {
        PackMessage(name, noMemory ? "does not fit in memory!" : "is damaged in the archive!");
        free(file.data);
        file.data = nullptr;
        file.fault = noMemory ? FILE_FAULT_NO_MEMORY : FILE_FAULT_DAMAGED;
        return file;
    }
    file.size = size;
    return file;
}
