// Content of parts 1 to 4 (and 9), split by kind.
#pragma once
#include <cmath>
#include <cstdint>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/content.h"
#include "tools/content/draw2d.h"

// "tex3.png", "envmap.png", "envmap06.png", "finfin.png"
void MakeFirstPartsTextures(ContentPack& pack);
// "mind.png", "face.png", "tal_desc.png" and their _320 variants
void MakeFirstPartsLayers(ContentPack& pack);
// "intro.xml", "scene02.xml", "scene03.xml" with their meshes and motions
void MakeFirstPartsScenes(ContentPack& pack);
