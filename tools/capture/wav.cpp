/*
 * Writes a 44-byte header and then the samples in one pass, the sizes being worked out beforehand.
 * The header's numbers go out low byte first whatever the machine's own order.
 */
#include "tools/capture/wav.h"

#include <cstdio>

static void Put32(FILE* f, uint32_t v) {
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                          (unsigned char)(v >> 24)};
    fwrite(b, 1, 4, f);
}
static void Put16(FILE* f, uint16_t v) {
    unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)};
    fwrite(b, 1, 2, f);
}

bool WriteWav(const char* path, const int16_t* stereo, size_t sampleFrames, int sampleRate) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    uint32_t dataBytes = (uint32_t)(sampleFrames * 4);
    fwrite("RIFF", 1, 4, f);
    // This size leaves out the 8 bytes up to its own end: 44 - 8 = 36.
    Put32(f, 36 + dataBytes);
    fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, 2);  // stereo
    Put32(f, (uint32_t)sampleRate);
    Put32(f, (uint32_t)sampleRate * 4);
    Put16(f, 4);
    Put16(f, 16);
    fwrite("data", 1, 4, f);
    Put32(f, dataBytes);
    // Samples are little-endian on disk, as in memory on the machines we
    // build for.
    size_t written = sampleFrames ? fwrite(stereo, 4, sampleFrames, f) : 0;
    bool ok = written == sampleFrames;
    // fclose comes first so that the file is closed even after a short write.
    return fclose(f) == 0 && ok;
}
