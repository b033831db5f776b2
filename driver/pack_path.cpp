/*
 * Settles which path data.pak is opened by: the bare relative name, or one joined to the folder of
 * the running executable. ProgramFolder asks the system for the executable's path and cuts it at
 * the last separator. DataPackPath calls it only when PackBesideProgram is on and the working
 * directory has no data.pak, and treats an empty folder as unknown.
 */
#include "driver/pack_path.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

std::string ProgramFolder() {
    std::string path;
#ifdef _WIN32
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof(buf));
    if (n == 0 || n >= sizeof(buf)) return "";
    path.assign(buf, n);
    size_t slash = path.find_last_of("\\/");
#elif defined(__EMSCRIPTEN__)
    size_t slash = std::string::npos;
#else
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf));
    // A result that fills the buffer may be cut short, so it counts as unknown.
    if (n <= 0 || (size_t)n >= sizeof(buf)) return "";
    path.assign(buf, (size_t)n);
    size_t slash = path.rfind('/');
#endif
    if (slash == std::string::npos) return "";
    // A slash at index 0 is the root and is kept: /demo gives /, /opt/demo gives /opt.
    return path.substr(0, slash == 0 ? 1 : slash);
}

#ifdef VORMARK_PACK_BESIDE_PROGRAM
static const bool PackBesideProgram = true;
#else
static const bool PackBesideProgram = false;
#endif

static bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string DataPackPath() {
    // Anything named data.pak here counts (even a broken one, which is then
    // reported): the working directory's pack always wins.
    if (Exists("data.pak") || !PackBesideProgram) return "data.pak";
    std::string folder = ProgramFolder();
    if (!folder.empty()) {
        std::string beside = folder + (folder.back() == '/' ? "" : "/") + "data.pak";
        if (Exists(beside)) return beside;
    }
    return "data.pak";
}
