/*
 * Builds candidate paths and returns the first that opens for reading, so folder order decides
 * which copy wins.
 */
#include "base/font_file.h"

#include <cstdio>
#include <cstdlib>

static bool Readable(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

std::string FindFontFile(const char* fileName, const char* folder) {
    if (folder) {
        // A given folder is the sole place tried: a miss returns "" without falling back to the
        // system folders.
        std::string path = std::string(folder) + "/" + fileName;
        return Readable(path) ? path : "";
    }
#ifdef _WIN32
    const char* windows = getenv("WINDIR");
    std::string own = std::string(windows ? windows : "C:\\Windows") + "\\Fonts\\" + fileName;
    if (Readable(own)) return own;
#endif
    // Each entry ends in a slash because the file name is appended directly.
    static const char* const folders[] = {
        "/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
        "/usr/share/fonts/TTF/",             "/usr/local/share/fonts/",
        "/usr/share/fonts/truetype/",
    };
    for (const char* f : folders) {
        std::string path = std::string(f) + fileName;
        if (Readable(path)) return path;
    }
    return "";
}
