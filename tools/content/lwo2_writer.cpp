// LWO2 files for the demo's meshes: big-endian IFF chunks, S0 strings padded
// to an even length, 2-byte vertex indices.
#include <cstring>
#include <map>

#include "tools/content/scene_writers.h"

namespace {

// A growing byte buffer. Its size fields are filled in by building the contents in a separate
// Bytes first, then wrapping them in Chunk or SubChunk. The writers below add even byte counts,
// which is why neither wrapper adds a pad byte; a single-byte write would break that.
struct Bytes {
    std::vector<uint8_t> b;
    // Keeps the low 16 bits only: 0x12345 is written as 23 45.
    void U16(unsigned v) {
        b.push_back((uint8_t)(v >> 8));
        b.push_back((uint8_t)v);
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    // Copies the bit pattern through memcpy, since reading a float through an integer pointer is
    // undefined.
    void F32(float f) {
        uint32_t bits;
        memcpy(&bits, &f, sizeof(bits));
        U32(bits);
    }
    // Takes exactly four characters and no terminator, so t must hold at least four.
    void Tag(const char* t) { b.insert(b.end(), t, t + 4); }
    // The terminator counts towards the length: "ab" takes 3 bytes plus a pad, "abc" exactly 4,
    // and an empty string 2.
    void S0(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        if ((s.size() + 1) % 2) b.push_back(0);
    }
    void Append(const Bytes& o) { b.insert(b.end(), o.b.begin(), o.b.end()); }
    // A chunk with a 4-byte size (file level) or a 2-byte size (sub-chunk).
    void Chunk(const char* tag, const Bytes& data) {
        Tag(tag);
        U32((uint32_t)data.b.size());
        Append(data);
    }
    // The size leaves out the tag and the size field itself, and data must stay below 65536 bytes
    // to fit it.
    void SubChunk(const char* tag, const Bytes& data) {
        Tag(tag);
        U16((unsigned)data.b.size());
        Append(data);
    }
};

}  // namespace

std::vector<uint8_t> WriteLWO2(const LWO2Model& model) {
    Bytes body;
    body.Tag("LWO2");

    Bytes tags;
    // PTAG refers to surfaces by position in this list, so it must keep the order of
    // model.surfaces.
    for (const LWO2Surface& s : model.surfaces) tags.S0(s.name);
    body.Chunk("TAGS", tags);

    Bytes layer;
    layer.U16(0);  // layer number
    layer.U16(0);  // flags
    for (int i = 0; i < 3; i++) layer.F32(0);  // pivot
    layer.S0("");
    body.Chunk("LAYR", layer);

    Bytes points;
    for (const auto& p : model.points) {
        points.F32(p[0]);
        // Flipping y mirrors the mesh while POLS keeps the vertex order, so the winding seen from
        // a given side reverses.
        points.F32(-p[1]);
        points.F32(p[2]);
    }
    body.Chunk("PNTS", points);

    for (const LWO2UVMap& m : model.uvMaps) {
        Bytes map;
        map.Tag("TXUV");
        map.U16(2);
        map.S0(m.name);
        for (const LWO2UV& e : m.entries) {
            map.U16((unsigned)e.vertex);
            map.F32(e.u);
            // V is flipped too: 0.25 becomes 0.75.
            map.F32(1.0f - e.v);
        }
        body.Chunk("VMAP", map);
    }

    Bytes polygons;
    polygons.Tag("FACE");
    for (const LWO2Polygon& p : model.polygons) {
        // The count has the low 10 bits, and the upper six are flags in LWO2. A polygon of 1024
        // vertices would be written as 0.
        polygons.U16((unsigned)p.vertices.size() & 0x03FF);
        for (int v : p.vertices) polygons.U16((unsigned)v);
    }
    body.Chunk("POLS", polygons);

    if (!model.surfaces.empty()) {
        Bytes ptag;
        ptag.Tag("SURF");
        for (size_t j = 0; j < model.polygons.size(); j++) {
            ptag.U16((unsigned)j);
            ptag.U16((unsigned)model.polygons[j].surface);
        }
        body.Chunk("PTAG", ptag);
    }

    // One clip per distinct image, numbered from 1 in order of first use.
    std::map<std::string, int> clipIndex;
    for (const LWO2Surface& s : model.surfaces) {
        if (s.image.empty() || clipIndex.count(s.image)) continue;
        // Taken before the insertion below: images a, b, a give clips 1 and 2, and the repeat is
        // skipped.
        int index = (int)clipIndex.size() + 1;
        clipIndex[s.image] = index;
        Bytes still;
        still.S0(s.image);
        Bytes clip;
        clip.U32((uint32_t)index);
        clip.SubChunk("STIL", still);
        body.Chunk("CLIP", clip);
    }

    for (const LWO2Surface& s : model.surfaces) {
        Bytes surf;
        surf.S0(s.name);
        surf.S0("");  // no parent surface
        if (!s.image.empty() || !s.uvMap.empty()) {
            Bytes header, chan, proj, block;
            header.S0("\x80");
            chan.Tag("COLR");
            header.SubChunk("CHAN", chan);
            block.SubChunk("IMAP", header);
            proj.U16(5);  // UV projection
            block.SubChunk("PROJ", proj);
            if (!s.image.empty()) {
                Bytes imag;
                // The loop above has numbered every non-empty image, so this lookup never inserts
                // a 0.
                imag.U16((unsigned)clipIndex[s.image]);
                block.SubChunk("IMAG", imag);
            }
            if (!s.uvMap.empty()) {
                Bytes vmap;
                vmap.S0(s.uvMap);
                block.SubChunk("VMAP", vmap);
            }
            surf.SubChunk("BLOK", block);
        }
        body.Chunk("SURF", surf);
    }

    // Wrapped last, because the FORM size covers the "LWO2" tag and all chunks.
    Bytes file;
    file.Chunk("FORM", body);
    return file.b;
}
