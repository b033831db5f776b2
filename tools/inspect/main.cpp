/*
 * Runs a format-specific inspector on each path from the command line, chosen by file extension,
 * and folds the results into one exit status. ReadWholeFile loads a file into a heap buffer.
 */
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <strings.h>

#include "base/msgbox.h"
#include "tools/inspect/inspect.h"

static bool EndsWith(const char* s, const char* ext) {
    size_t n = strlen(s), m = strlen(ext);
    // The length test keeps s + n - m from pointing before the string. For "a.xml" and ".xm" the
    // tail compared is "xml", so they don't match.
    return n >= m && strcasecmp(s + n - m, ext) == 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: vormark-inspect FILE...\n");
        return 2;
    }
    MessageBoxesEnabled = 0;
    int failed = 0;
    for (int i = 1; i < argc; i++) {
        const char* path = argv[i];
        printf("%s\n", path);
        int rc;
        if (EndsWith(path, ".png")) rc = InspectPNG(path);
        else if (EndsWith(path, ".xm")) rc = InspectXM(path);
        else if (EndsWith(path, ".lwo")) rc = InspectLWO2(path);
        else if (EndsWith(path, ".xml")) rc = InspectXML(path);
        else if (EndsWith(path, ".mot") || EndsWith(path, ".smot")) rc = InspectMotion(path);
        else {
            printf("  unknown kind of file\n");
            rc = 1;
        }
        // A failure makes the exit status 1 but later files are still inspected; 2 means no
        // arguments.
        if (rc) failed = 1;
        fflush(stdout);
    }
    return failed;
}

MemFile ReadWholeFile(const char* path) {
    MemFile file;
    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    snprintf(file.name, sizeof(file.name), "%s", base);
    FILE* f = fopen(path, "rb");
    // An unopenable file returns just as an empty one does, with only the name filled in.
    if (!f) return file;
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    if (bytes.empty()) return file;
    // This copy outlives the vector and must be released with free, not delete.
    file.data = (unsigned char*)malloc(bytes.size());
    memcpy(file.data, bytes.data(), bytes.size());
    file.size = (int)bytes.size();
    return file;
}
