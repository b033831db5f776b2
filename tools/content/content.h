// The content generator's shared pieces: the pack of files it makes, how it
// stops when something fails, the fonts every text is set in and the two
// sizes every full-screen layer is drawn at. Every maker is deterministic:
// the same bytes on every run.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/image.h"
#include "tools/content/draw2d.h"

// ---- The pack ----

struct ContentFile {
    std::string name;            // the name in the archive, as the parts load it
    std::vector<uint8_t> bytes;  // the whole file
};

struct ContentPack {
    std::vector<ContentFile> files;  // in the archive's order: the order added
    // Adds a file (or replaces one of the same name in its place). Every
    // content file has bytes, so empty bytes are an encoder's failure: the
    // tool stops naming the file.
    void Add(const std::string& name, std::vector<uint8_t> bytes);
    // Writes every file into a zip archive at the top level, deflated, with a
    // fixed time stamp so that the archive is the same bytes on every run.
    // False when the archive cannot be created or written; a partly written
    // archive file is removed, so no build mistakes it for a finished one.
    bool WriteZip(const char* path) const;
};

// Stops the tool: "vormark-content: " and the message on stderr, status 1.
[[noreturn]] void ContentFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Encodes the picture as PNG (RGBA when alpha, else RGB), adds it and frees
// the picture; stops the tool naming the file when the encoding fails.
void AddPNG(ContentPack& pack, const std::string& name, Image picture, bool alpha);

// ---- Fonts ----

// The three faces the show's texts are set in (Debian's fonts-dejavu-core).
struct ContentFonts {
    TextFont bold;     // DejaVuSans-Bold.ttf: titles and names
    TextFont regular;  // DejaVuSans.ttf: running text
    TextFont mono;     // DejaVuSansMono.ttf: the loading line and labels
};
// Opens the three faces from `folder`, or from the system's font folders
// when it is null; stops the tool naming the face that cannot be opened.
void OpenContentFonts(ContentFonts& fonts, const char* folder);
void CloseContentFonts(ContentFonts& fonts);

// ---- Sizes ----

// Width and height of the scene textures and environment maps, which the
// renderer uses as they are (never scaled).
constexpr int kTextureSize = 256;

// Full-screen layers are drawn at each size from one layout in 640x480
// units, with text sizes chosen per size so that the small one stays
// legible instead of being a scaled-down copy.
struct LayerSize {
    int w, h;            // pixels
    const char* suffix;  // added to the file name: "" or "_320"
    bool small;          // the 320x240 size
};
constexpr LayerSize kLayerSizes[] = {{640, 480, "", false}, {320, 240, "_320", true}};

// "greets" at 320x240 is "greets_320.png".
inline std::string LayerName(const char* base, const LayerSize& s) {
    return std::string(base) + s.suffix + ".png";
}
// A length of the 640x480 layout at scale k, rounded to whole pixels.
inline int Scaled(float v, float k) { return (int)std::lround(v * k); }
