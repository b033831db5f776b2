// Writes the demo's content deterministically and packs it into data.pak.
#include <cstdio>

#include "tools/content/content.h"

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "data.pak";
    ContentPack pack;
    MakeLoadingScreens(pack);
    MakeSoundtrack(pack);
    MakeFirstPartsContent(pack);
    MakeRemainingPartsContent(pack);
    if (!pack.WriteZip(out)) {
        fprintf(stderr, "vormark-content: cannot write %s\n", out);
        return 1;
    }
    printf("vormark-content: wrote %s (%d files)\n", out, (int)pack.files.size());
    return 0;
}
