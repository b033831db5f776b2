// Writes FastTracker 2 extended modules (XM 1.04): the module header with its
// order list, packed patterns, and instruments with one 16-bit sample each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct XMCell {
    uint8_t note = 0;        // 1..96 (1 = C-0, 49 = C-4), 97 = key off, 0 = none
    uint8_t instrument = 0;  // 1-based, 0 = none
    uint8_t volume = 0;      // volume column byte (0x10..0x50 = volume 0..64)
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XMPattern {
    int rows = 64;
    int channels = 0;
    std::vector<XMCell> cells;  // rows x channels, row-major
    XMPattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells((size_t)rowCount * channelCount) {}
    XMCell& At(int row, int channel) { return cells[(size_t)row * channels + channel]; }
};

struct XMEnvelope {
    std::vector<std::pair<int, int>> points;  // (tick, value 0..64), at most 12
    int sustain = -1;                          // point index, -1 none
};

struct XMSample {
    std::vector<int16_t> data;
    int loopStart = 0, loopLength = 0;  // in samples; loopLength 0 = no loop
    int volume = 64;
    int finetune = 0;      // -128..127, 1/128 semitone
    int relativeNote = 0;  // semitones
    int panning = 128;
};

struct XMInstrument {
    std::string name;
    XMSample sample;
    XMEnvelope volumeEnvelope;  // off when it has no points
    int fadeout = 0;
    int vibratoDepth = 0, vibratoRate = 0, vibratoSweep = 0;  // automatic vibrato (sine)
};

struct XMModule {
    std::string name;
    int channels = 8;
    int speed = 6, bpm = 125;
    std::vector<uint8_t> orders;
    std::vector<XMPattern> patterns;
    std::vector<XMInstrument> instruments;
};

// Sets relativeNote and finetune so that note C-4 plays the sample at the
// pitch of middle C (261.63 Hz), given that its content sounds at contentHz
// when played at sampleRate. Unpitched samples pass 261.6256 as contentHz:
// C-4 then plays them at their own rate.
void TuneSample(XMSample& sample, double sampleRate, double contentHz);

std::vector<uint8_t> WriteXM(const XMModule& module);
