// Content of parts 1 to 4 (and 9): textures and environment maps, the
// full-screen layers, and the three scenes.
#include "tools/content/parts_first.h"

void MakeFirstPartsContent(ContentPack& pack) {
    MakeFirstPartsTextures(pack);
    MakeFirstPartsLayers(pack);
    MakeFirstPartsScenes(pack);
}
