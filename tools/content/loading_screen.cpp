#include "media/compose.h"
#include "tools/content/content.h"

// Placeholder picture until the designed loading screen lands.
static Image MakeLoading(int w, int h) {
    Image img = AllocImage(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.pixels[y * w + x] = PackColor(10, 20 + y * 60 / h, 40 + y * 80 / h, 255);
    return img;
}

void MakeLoadingScreens(ContentPack& pack) {
    Image big = MakeLoading(640, 480), small = MakeLoading(320, 240);
    pack.Add("load.png", EncodePNG(big, false));
    pack.Add("load_320.png", EncodePNG(small, false));
    FreeImage(big);
    FreeImage(small);
}
