#include <cstdio>
#include <cstring>
#include <strings.h>

#include "driver/msgbox.h"
#include "tools/inspect/inspect.h"

static bool EndsWith(const char* s, const char* ext) {
    size_t n = strlen(s), m = strlen(ext);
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
        if (rc) failed = 1;
        fflush(stdout);
    }
    return failed;
}
