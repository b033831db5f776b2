// Every maker of the show's content, grouped by the demo part that loads
// what it makes (each group's file in tools/content/parts/ is named after
// the part's module in parts/). MakeShow calls them in the archive's order.
// Pictures come back to the caller, which adds them to the pack as PNG;
// scenes add their description, meshes and motions themselves.
#pragma once
#include "base/image.h"
#include "tools/content/content.h"

// Makes every content file of the show into the pack, in the archive's order.
void MakeShow(ContentPack& pack, const ContentFonts& fonts);

// ---- Not a part's (loading_screen.cpp, soundtrack.cpp) ----

void MakeLoadingScreens(ContentPack& pack, const ContentFonts& fonts);  // "load.png", "load_320.png"
void MakeSoundtrack(ContentPack& pack);                                // "demo03b.xm"

// ---- Parts 1 and 9, the intro (parts/intro.cpp) ----

Image MakeIceTexture();                  // "tex3.png", also the description's and text scene's
Image MakeChromeEnvironment();           // "envmap.png"
void MakeIntroScene(ContentPack& pack);  // "intro.xml" with its meshes and motions

// ---- Part 2, the tunnels (parts/tunnels.cpp) ----

Image MakeTunnelWall();                                               // "finfin.png"
Image MakeMindLayer(const LayerSize& size, const ContentFonts& fonts);  // "mind.png", with alpha

// ---- Part 3, the face (parts/face.cpp) ----

Image MakeGlassEnvironment();               // "envmap06.png", also the description's and text scene's
Image MakeFaceLayer(const LayerSize& size);  // "face.png"
void MakeFaceScene(ContentPack& pack);      // "scene02.xml" with its mesh and motions

// ---- Part 4, the description (parts/description.cpp) ----

Image MakeDescriptionLayer(const LayerSize& size, const ContentFonts& fonts);  // "tal_desc.png"
void MakeDescriptionScene(ContentPack& pack);  // "scene03.xml" with its meshes and motions

// ---- Part 5, the greetings (parts/greetings.cpp) ----

Image MakeGreetingsLayer(const LayerSize& size, const ContentFonts& fonts);  // "greets.png"
Image MakeCityLayer(const LayerSize& size);                                  // "city2.png"

// ---- Part 6, the wobble (parts/wobble.cpp) ----

Image MakeDaySky();     // "envmap02.png", also the mirror's
Image MakeBrightSky();  // "envmap208.png"
Image MakeTunnelBackdrop(const LayerSize& size);                            // "tunnel.png"
Image MakeCreditsLayer(const LayerSize& size, const ContentFonts& fonts);  // "credits.png", with alpha
void MakeWobbleScene(ContentPack& pack);  // "scene05.xml" with its meshes and motions

// ---- Part 7, the text scene (parts/textscene.cpp) ----

// "special_text_only.png", with alpha
Image MakeTextSceneLayer(const LayerSize& size, const ContentFonts& fonts);
void MakeTextScene(ContentPack& pack);  // "scene06.xml" with its meshes and motion

// ---- Part 8, the mirror (parts/mirror.cpp) ----

Image MakeAuroraSky();    // "envmap343.png"
Image MakeMirrorIce();    // "envmap10_5.png"
Image MakeScreenGlass();  // "envmap10_6.png"
Image MakeMirrorOverlay(const LayerSize& size, const ContentFonts& fonts);  // "tal_overlay.png", with alpha
void MakeMirrorScene(ContentPack& pack);  // "scene07.xml" with its meshes and motions
