// Writes the demo's content deterministically and packs it into data.pak.
//
//   vormark-content [--font-dir DIR] [OUT]
//
// OUT defaults to data.pak; --font-dir takes the DejaVu fonts from DIR
// instead of the system's font folders. Anything that fails (a font, an
// encoding, the write) stops the tool with a line naming it and status 1.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/content/content.h"
#include "tools/content/show.h"

int main(int argc, char** argv) {
    const char* out = "data.pak";
    const char* fontDir = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--font-dir") == 0 && i + 1 < argc) {
            fontDir = argv[++i];
        } else if (argv[i][0] == '-') {
            fprintf(stderr, "usage: vormark-content [--font-dir DIR] [OUT]\n");
            return 2;
        } else {
            out = argv[i];
        }
    }
    ContentFonts fonts;
    OpenContentFonts(fonts, fontDir);
    ContentPack pack;
    MakeShow(pack, fonts);
    CloseContentFonts(fonts);
    errno = 0;
    if (!pack.WriteZip(out)) {
        int error = errno;
        ContentFail("cannot write %s%s%s", out, error ? ": " : "", error ? strerror(error) : "");
    }
    printf("vormark-content: wrote %s (%d files)\n", out, (int)pack.files.size());
    return 0;
}
