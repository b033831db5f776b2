/*
 * Serialises a module into one growing byte buffer: header and order table, then the patterns,
 * then each instrument followed directly by its sample. Sizes and counts precede the data they
 * describe, so the order of the writes is the file layout. Tuning is a separate step that fills in
 * the sample's pitch fields before writing.
 */
#include "tools/content/xm_writer.h"

#include <cmath>
#include <cstring>

#include "base/fmath.h"

namespace {
struct Bytes {
    std::vector<uint8_t> v;
    void U8(int x) { v.push_back((uint8_t)x); }
    // Low byte first whatever the host: 0x0104 becomes 04 01.
    void U16(int x) { U8(x & 255); U8((x >> 8) & 255); }
    void U32(uint32_t x) { U16((int)(x & 0xFFFF)); U16((int)(x >> 16)); }
    // Fixed-width field: longer text is cut at n, shorter text is padded with zeros.
    void Text(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; i++) U8(i < s.size() ? s[i] : 0);
    }
    void Fill(size_t n) { v.insert(v.end(), n, 0); }
};

void WritePattern(Bytes& out, const XMPattern& p) {
    Bytes data;
    for (const XMCell& c : p.cells) {
        int flags = 0x80;
        if (c.note) flags |= 0x01;
        if (c.instrument) flags |= 0x02;
        if (c.volume) flags |= 0x04;
        if (c.effect) flags |= 0x08;
        if (c.param) flags |= 0x10;
        // The first byte here is a note, at most 97, so its clear top bit tells it from a flag
        // byte. An empty cell takes the single byte 0x80.
        if (flags == 0x9F) {  // every field present: the plain 5-byte form
            data.U8(c.note);
            data.U8(c.instrument);
            data.U8(c.volume);
            data.U8(c.effect);
            data.U8(c.param);
            continue;
        }
        data.U8(flags);
        if (c.note) data.U8(c.note);
        if (c.instrument) data.U8(c.instrument);
        if (c.volume) data.U8(c.volume);
        if (c.effect) data.U8(c.effect);
        if (c.param) data.U8(c.param);
    }
    // Header length, counting itself: 4 + 1 + 2 + 2. Packing into a separate buffer first makes
    // the data size known here.
    out.U32(9);
    out.U8(0);
    out.U16(p.rows);
    out.U16((int)data.v.size());
    out.v.insert(out.v.end(), data.v.begin(), data.v.end());
}

void WriteInstrument(Bytes& out, const XMInstrument& ins) {
    size_t start = out.v.size();
    out.U32(263);
    out.Text(ins.name, 22);
    out.U8(0);
    out.U16(1);   // one sample
    out.U32(40);  // sample header size
    out.Fill(96);  // every note plays sample 0
    const XMEnvelope& env = ins.volumeEnvelope;
    for (int i = 0; i < 12; i++) {
        bool has = i < (int)env.points.size();
        out.U16(has ? env.points[i].first : 0);
        out.U16(has ? env.points[i].second : 0);
    }
    out.Fill(48);  // no panning envelope
    out.U8((int)env.points.size());
    out.U8(0);
    out.U8(env.sustain >= 0 ? env.sustain : 0);
    out.U8(0);
    out.U8(0);
    out.Fill(3);
    int type = env.points.empty() ? 0 : 1;
    // Bit 0 turns the envelope on, bit 1 its sustain point.
    if (type && env.sustain >= 0) type |= 2;
    out.U8(type);
    out.U8(0);
    out.U8(0);  // vibrato waveform: sine
    out.U8(ins.vibratoSweep);
    out.U8(ins.vibratoDepth);
    out.U8(ins.vibratoRate);
    out.U16(ins.fadeout);
    // Pads to the 263 bytes declared above, counted from start; fields added before this must
    // still fit within them.
    out.Fill(263 - (out.v.size() - start));

    const XMSample& s = ins.sample;
    // Lengths and loop points are stored in bytes, two per sample.
    out.U32((uint32_t)s.data.size() * 2);
    out.U32((uint32_t)s.loopStart * 2);
    out.U32((uint32_t)s.loopLength * 2);
    out.U8(s.volume);
    out.U8(s.finetune & 255);
    out.U8((s.loopLength > 0 ? 1 : 0) | 0x10);  // forward loop, 16-bit
    out.U8(s.panning);
    out.U8(s.relativeNote & 255);
    out.U8(0);
    out.Text(ins.name, 22);
    // Sample data is stored as differences between neighbouring samples.
    int16_t prev = 0;
    for (int16_t x : s.data) {
        // The difference wraps at 16 bits: 30000 to -30000 stores 5536, and adding that back wraps
        // to -30000.
        out.U16((uint16_t)(x - prev));
        prev = x;
    }
}
}  // namespace

void TuneSample(XMSample& sample, double sampleRate, double contentHz) {
    double semis = 12.0 * Log2(sampleRate / 8363.0 * 261.6255653 / contentHz);
    int rel = (int)std::lround(semis);
    // The remainder after rounding is at most half a semitone. For 44100 Hz and 261.6255653 Hz
    // content, semis is about 28.78, giving rel 29 and fine -28.
    int fine = (int)std::lround((semis - rel) * 128.0);
    if (fine > 127) fine = 127;
    if (fine < -128) fine = -128;
    sample.relativeNote = rel;
    sample.finetune = fine;
}

std::vector<uint8_t> WriteXM(const XMModule& m) {
    Bytes out;
    out.Text("Extended Module: ", 17);
    out.Text(m.name, 20);
    out.U8(0x1A);
    out.Text("Vormark content", 20);
    out.U16(0x0104);
    // Counted from this field: 4 bytes, eight 16-bit values and the 256-byte order table.
    out.U32(276);
    out.U16((int)m.orders.size());
    out.U16(0);  // restart position
    out.U16(m.channels);
    out.U16((int)m.patterns.size());
    out.U16((int)m.instruments.size());
    out.U16(1);  // linear frequency table
    out.U16(m.speed);
    out.U16(m.bpm);
    for (int i = 0; i < 256; i++) out.U8(i < (int)m.orders.size() ? m.orders[i] : 0);
    for (const XMPattern& p : m.patterns) WritePattern(out, p);
    for (const XMInstrument& ins : m.instruments) WriteInstrument(out, ins);
    return out.v;
}
