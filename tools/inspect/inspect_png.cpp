/*
 * Decodes a PNG and prints its size and alpha flag, taking an empty image as a failed decode.
 */
#include <cstdio>

#include "media/png.h"
#include "tools/inspect/inspect.h"

int InspectPNG(const char* path) {
    Image img = DecodePNG(ReadWholeFile(path));
    if (IsEmpty(img)) {
        printf("\n  error: not a PNG that decodes\n");
        return 1;
    }
    printf("png %d %d hasAlpha %d\n", img.width, img.height, img.hasAlpha);
    FreeImage(img);
    return 0;
}
