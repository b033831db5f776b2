// SMOT motion files: little-endian, a 16-byte header ("SMOT", version 2, key
// count, reserved) and one 92-byte record per key.
#include <cstring>

#include "tools/content/scene_writers.h"

// Turns a list of motion keys into the bytes of a SMOT file, writing integers and the bit patterns
// of floats low byte first by shifting, so the result does not depend on the machine's byte order.
static void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

static void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    PutU32(out, bits);
}

static const int kHeaderSize = 16, kRecordSize = 92;

std::vector<uint8_t> WriteSMOT(const std::vector<SMOTKey>& keys) {
    std::vector<uint8_t> out = {'S', 'M', 'O', 'T'};
    out.reserve((size_t)kHeaderSize + keys.size() * kRecordSize);
    PutU32(out, 2);
    PutU32(out, (uint32_t)keys.size());
    PutU32(out, 0);
    for (const SMOTKey& k : keys) {
        PutU32(out, (uint32_t)k.time);
        const float* groups[6] = {k.position, k.rotation,   k.scale,
                                  k.tension,  k.continuity, k.bias};
        for (const float* g : groups)
            for (int i = 0; i < 3; i++) PutF32(out, g[i]);
        // Zeros fill the record up to kRecordSize: 4 bytes of time, 6 * 3 * 4 = 72 of floats and
        // these 16 make 92.
        for (int i = 0; i < 4; i++) PutU32(out, 0);
    }
    return out;
}
