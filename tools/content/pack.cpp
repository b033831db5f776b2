#include <minizip/zip.h>

#include <cstring>

#include "tools/content/content.h"

void ContentPack::Add(const std::string& name, std::vector<uint8_t> bytes) {
    for (ContentFile& f : files)
        if (f.name == name) {
            f.bytes = std::move(bytes);
            return;
        }
    files.push_back({name, std::move(bytes)});
}

bool ContentPack::WriteZip(const char* path) const {
    zipFile zf = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const ContentFile& f : files) {
        zip_fileinfo info;
        memset(&info, 0, sizeof(info));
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
        if (zipCloseFileInZip(zf) != ZIP_OK) ok = false;
        if (!ok) break;
    }
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    return ok;
}
