// The show's content in the archive's order. The order is the one the
// content tool has always written, kept so that data.pak stays the same
// bytes: what the earlier parts (1 to 4 and 9) need, textures, then layers
// size by size, then scenes; then the same for the later parts (5 to 8).
#include "tools/content/show.h"

void MakeShow(ContentPack& pack, const ContentFonts& fonts) {
    MakeLoadingScreens(pack, fonts);
    MakeSoundtrack(pack);

    AddPNG(pack, "tex3.png", MakeIceTexture(), false);              // intro
    AddPNG(pack, "envmap.png", MakeChromeEnvironment(), false);     // intro
    AddPNG(pack, "envmap06.png", MakeGlassEnvironment(), false);    // face
    AddPNG(pack, "finfin.png", MakeTunnelWall(), false);            // tunnels
    for (const LayerSize& s : kLayerSizes) {
        AddPNG(pack, LayerName("mind", s), MakeMindLayer(s, fonts), true);                // tunnels
        AddPNG(pack, LayerName("face", s), MakeFaceLayer(s), false);                      // face
        AddPNG(pack, LayerName("tal_desc", s), MakeDescriptionLayer(s, fonts), false);    // description
    }
    MakeIntroScene(pack);
    MakeFaceScene(pack);
    MakeDescriptionScene(pack);

    AddPNG(pack, "envmap02.png", MakeDaySky(), false);          // wobble
    AddPNG(pack, "envmap343.png", MakeAuroraSky(), false);      // mirror
    AddPNG(pack, "envmap208.png", MakeBrightSky(), false);      // wobble
    AddPNG(pack, "envmap10_5.png", MakeMirrorIce(), false);     // mirror
    AddPNG(pack, "envmap10_6.png", MakeScreenGlass(), false);   // mirror
    for (const LayerSize& s : kLayerSizes) {
        AddPNG(pack, LayerName("greets", s), MakeGreetingsLayer(s, fonts), false);              // greetings
        AddPNG(pack, LayerName("city2", s), MakeCityLayer(s), false);                           // greetings
        AddPNG(pack, LayerName("tunnel", s), MakeTunnelBackdrop(s), false);                     // wobble
        AddPNG(pack, LayerName("credits", s), MakeCreditsLayer(s, fonts), true);                // wobble
        AddPNG(pack, LayerName("special_text_only", s), MakeTextSceneLayer(s, fonts), true);    // textscene
        AddPNG(pack, LayerName("tal_overlay", s), MakeMirrorOverlay(s, fonts), true);           // mirror
    }
    MakeWobbleScene(pack);
    MakeTextScene(pack);
    MakeMirrorScene(pack);
}
