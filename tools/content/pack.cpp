/*
 * Gathers named content files in memory, writes them as one zip archive, and opens and closes the
 * fonts used for the texts. Content arrives as encoded bytes, directly or through the PNG path,
 * and stays in the pack for the archive to be written from. A failed encoding or a missing font
 * ends the program through ContentFail, while a failed archive write is reported to the caller as
 * false.
 */
#include <minizip/zip.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/png_write.h"
#include "tools/content/content.h"

void ContentFail(const char* format, ...) {
    fflush(stdout);
    fputs("vormark-content: ", stderr);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    exit(1);
}

void ContentPack::Add(const std::string& name, std::vector<uint8_t> bytes) {
    if (bytes.empty()) ContentFail("cannot encode %s: its encoder gave no bytes", name.c_str());
    for (ContentFile& f : files)
        if (f.name == name) {
            // A repeated name replaces the earlier bytes and keeps its place in the order, so the
            // archive holds no name twice.
            f.bytes = std::move(bytes);
            return;
        }
    files.push_back({name, std::move(bytes)});
}

void AddPNG(ContentPack& pack, const std::string& name, Image picture, bool alpha) {
    std::vector<uint8_t> png = EncodePNG(picture, alpha);
    // The size is kept for the error message, since the picture is freed before the check.
    int w = picture.width, h = picture.height;
    FreeImage(picture);
    if (png.empty()) ContentFail("cannot encode %s as PNG (a %dx%d picture)", name.c_str(), w, h);
    pack.Add(name, std::move(png));
}

bool ContentPack::WriteZip(const char* path) const {
    zipFile zf = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const ContentFile& f : files) {
        zip_fileinfo info;
        memset(&info, 0, sizeof(info));
        // A fixed stamp keeps the archive independent of when it is made; tm_mon counts from 0.
        info.tmz_date.tm_year = 2026;
        info.tmz_date.tm_mon = 11;
        info.tmz_date.tm_mday = 1;
        if (zipOpenNewFileInZip(zf, f.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, 9) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!f.bytes.empty() &&
            zipWriteInFileInZip(zf, f.bytes.data(), (unsigned)f.bytes.size()) != ZIP_OK)
            ok = false;
        // The entry is closed even after a failed write, before the loop ends.
        if (zipCloseFileInZip(zf) != ZIP_OK) ok = false;
        if (!ok) break;
    }
    // This writes the zip's directory, so failing here spoils the archive too.
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    // Only a regular file is ours to remove: never a device or a pipe the
    // archive was sent to.
    struct stat st;
    if (!ok && stat(path, &st) == 0 && S_ISREG(st.st_mode)) remove(path);
    return ok;
}

void OpenContentFonts(ContentFonts& fonts, const char* folder) {
    struct Face {
        TextFont* font;
        const char* file;
    };
    const Face faces[] = {{&fonts.bold, "DejaVuSans-Bold.ttf"},
                          {&fonts.regular, "DejaVuSans.ttf"},
                          {&fonts.mono, "DejaVuSansMono.ttf"}};
    // OpenFont has said why on stderr; this line says what stops.
    for (const Face& f : faces)
        if (!OpenFont(*f.font, f.file, folder))
            ContentFail("cannot set the show's texts without the font %s", f.file);
}

void CloseContentFonts(ContentFonts& fonts) {
    CloseFont(fonts.bold);
    CloseFont(fonts.regular);
    CloseFont(fonts.mono);
}
