// Builds small XM modules byte by byte for the music tests, independently of
// the content generator's writer: a header, patterns of unpacked 5-byte
// cells (or packed cells where asked) and one instrument with a short looped
// square wave, so the module makes sound.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/memfile.h"

struct TestCell {
    int row, channel;
    uint8_t note, instrument, volume, effect, param;
    bool packed;
};

struct TestPattern {
    int rows;
    std::vector<TestCell> cells;
};

inline void TestPut16(std::vector<uint8_t>& v, int x) {
    v.push_back((uint8_t)(x & 255));
    v.push_back((uint8_t)((x >> 8) & 255));
}
inline void TestPut32(std::vector<uint8_t>& v, uint32_t x) {
    TestPut16(v, (int)(x & 0xFFFF));
    TestPut16(v, (int)(x >> 16));
}

inline std::vector<uint8_t> BuildTestXM(int channels, const std::vector<int>& orders,
                                        const std::vector<TestPattern>& patterns, int speed = 6,
                                        int bpm = 125) {
    std::vector<uint8_t> v;
    for (const char* id = "Extended Module: "; *id; id++) v.push_back((uint8_t)*id);
    v.resize(v.size() + 20, 0);  // name
    v.push_back(0x1A);
    v.resize(v.size() + 20, 0);  // tracker
    TestPut16(v, 0x0104);
    TestPut32(v, 276);
    TestPut16(v, (int)orders.size());
    TestPut16(v, 0);
    TestPut16(v, channels);
    TestPut16(v, (int)patterns.size());
    TestPut16(v, 1);
    TestPut16(v, 1);
    TestPut16(v, speed);
    TestPut16(v, bpm);
    for (int i = 0; i < 256; i++) v.push_back(i < (int)orders.size() ? (uint8_t)orders[i] : 0);
    for (const TestPattern& p : patterns) {
        std::vector<uint8_t> data;
        for (int r = 0; r < p.rows; r++) {
            for (int c = 0; c < channels; c++) {
                const TestCell* cell = nullptr;
                for (const TestCell& x : p.cells)
                    if (x.row == r && x.channel == c) cell = &x;
                if (!cell) {
                    data.push_back(0x80);
                    continue;
                }
                if (cell->packed) {
                    uint8_t flags = 0x80;
                    if (cell->note) flags |= 1;
                    if (cell->instrument) flags |= 2;
                    if (cell->volume) flags |= 4;
                    if (cell->effect) flags |= 8;
                    if (cell->param) flags |= 16;
                    data.push_back(flags);
                    if (cell->note) data.push_back(cell->note);
                    if (cell->instrument) data.push_back(cell->instrument);
                    if (cell->volume) data.push_back(cell->volume);
                    if (cell->effect) data.push_back(cell->effect);
                    if (cell->param) data.push_back(cell->param);
                } else {
                    uint8_t raw[5] = {cell->note, cell->instrument, cell->volume, cell->effect, cell->param};
                    data.insert(data.end(), raw, raw + 5);
                }
            }
        }
        TestPut32(v, 9);
        v.push_back(0);
        TestPut16(v, p.rows);
        TestPut16(v, (int)data.size());
        v.insert(v.end(), data.begin(), data.end());
    }
    // One instrument: a 64-sample 8-bit square wave, looped.
    size_t start = v.size();
    TestPut32(v, 263);
    v.resize(v.size() + 22, 0);
    v.push_back(0);
    TestPut16(v, 1);
    TestPut32(v, 40);
    v.resize(start + 263, 0);
    TestPut32(v, 64);  // length
    TestPut32(v, 0);   // loop start
    TestPut32(v, 64);  // loop length
    v.push_back(40);   // volume
    v.push_back(0);    // finetune
    v.push_back(1);    // forward loop, 8-bit
    v.push_back(128);  // panning
    v.push_back(0);    // relative note
    v.push_back(0);
    v.resize(v.size() + 22, 0);
    int8_t prev = 0;
    for (int i = 0; i < 64; i++) {
        int8_t s = i < 32 ? 60 : -60;
        v.push_back((uint8_t)(int8_t)(s - prev));
        prev = s;
    }
    return v;
}

// A MemFile holding a malloc'd copy of bytes (freed by the consumer).
inline MemFile TestMemFile(const std::vector<uint8_t>& bytes, const char* name) {
    MemFile f;
    snprintf(f.name, sizeof(f.name), "%s", name);
    if (bytes.empty()) return f;
    f.data = (unsigned char*)malloc(bytes.size());
    memcpy(f.data, bytes.data(), bytes.size());
    f.size = (int)bytes.size();
    return f;
}
