/*
 * Builds the inputs and surroundings that tests need: memory files, zip archives, plain files, a
 * temporary working directory and a replaceable content pack. The directory and the pack are
 * process-wide state, so each change is paired with an undo: ScopedDir through its destructor, the
 * pack through SavePack before OpenBuildContent and RestorePack after it. Setup that cannot go on
 * aborts in ScopedDir and WriteFile, while the archive and pack helpers report failure by their
 * result.
 */
#include "tests/test_util.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/datapack.h"

MemFile MakeMemFile(const std::string& name, const std::string& bytes) {
    MemFile f;
    // A name longer than the field is cut to fit and still ends in a zero byte.
    snprintf(f.name, sizeof(f.name), "%s", name.c_str());
    if (!bytes.empty()) {
        f.data = (unsigned char*)malloc(bytes.size());
        memcpy(f.data, bytes.data(), bytes.size());
        f.size = (int)bytes.size();
    }
    return f;
}

bool WriteTestZip(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    for (const auto& e : entries) {
        zip_fileinfo info;
        memset(&info, 0, sizeof(info));
        if (zipOpenNewFileInZip(zf, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, 6) != ZIP_OK)
            return false;
        zipWriteInFileInZip(zf, e.second.data(), (unsigned)e.second.size());
        zipCloseFileInZip(zf);
    }
    return zipClose(zf, nullptr) == ZIP_OK;
}

ScopedDir::ScopedDir() {
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char tmpl[] = "/tmp/vormark-test-XXXXXX";
    path = mkdtemp(tmpl);
    char cwd[4096];
    previous = getcwd(cwd, sizeof(cwd)) ? cwd : "/";
    if (chdir(path.c_str()) != 0) abort();
}

ScopedDir::~ScopedDir() {
    // Leaves the directory before deleting it, so the process never stands in a removed one.
    if (chdir(previous.c_str()) != 0) abort();
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "cannot remove %s\n", path.c_str());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.append(chunk, n);
    fclose(f);
    return bytes;
}

std::string CorpusDir() {
    struct stat st;
    if (stat(VORMARK_CORPUS_DIR, &st) == 0 && S_ISDIR(st.st_mode)) return VORMARK_CORPUS_DIR;
    return "";
}

SavedPack SavePack() { return {Pack.zip, Pack.isOpen}; }

bool OpenBuildContent() {
    // The found archive is dropped here without being closed; only a SavedPack taken earlier still
    // holds its handle.
    Pack.zip = nullptr;
    Pack.isOpen = 0;
    return Pack.Open(VORMARK_BUILD_DIR "/data.pak") == 1;
}

void RestorePack(const SavedPack& saved) {
    // The comparison keeps the saved archive open when nothing replaced it, since it is about to
    // be put back.
    if (Pack.zip && Pack.zip != saved.zip) unzClose((unzFile)Pack.zip);
    Pack.zip = saved.zip;
    Pack.isOpen = saved.isOpen;
}

void UseSafeDeathTests() {
    const char* runner = getenv("VORMARK_RUNNER");
    // An empty VORMARK_RUNNER counts as unset.
    testing::FLAGS_gtest_death_test_style = runner && *runner ? "fast" : "threadsafe";
}
