// Content of parts 5 to 8: the greetings, city, tunnel, credits and overlay
// layers, the environment textures, and the three scenes.
#include "tools/content/parts_rest.h"

namespace rest {

bool Fonts::Open() {
    return OpenFont(bold, "DejaVuSans-Bold.ttf") && OpenFont(regular, "DejaVuSans.ttf") &&
           OpenFont(mono, "DejaVuSansMono.ttf");
}

Fonts::~Fonts() {
    CloseFont(bold);
    CloseFont(regular);
    CloseFont(mono);
}

}  // namespace rest

void MakeRemainingPartsContent(ContentPack& pack) {
    MakeRestTextures(pack);
    MakeRestLayers(pack);
    MakeRestScenes(pack);
}
