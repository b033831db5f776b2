// Instrument synthesis for the soundtrack. Every sound is computed from
// formulas and a fixed-seed noise generator, so the bytes are the same on
// every run.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/fmath.h"
#include "tools/content/soundtrack.h"

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double Rate = 44100.0;

struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    double Next() {  // -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (double)(s >> 8) / 8388608.0 - 1.0;
    }
};

// Scales to a peak of peak x full scale and converts to 16 bits.
std::vector<int16_t> ToPcm(const std::vector<double>& x, double peak = 0.95) {
    double m = 1e-9;
    for (double v : x) m = std::max(m, std::fabs(v));
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); i++) out[i] = (int16_t)std::lround(x[i] / m * peak * 32767.0);
    return out;
}

// Short fade at the end so a one-shot never stops on a click.
void FadeTail(std::vector<double>& x, int n) {
    n = std::min<int>(n, (int)x.size());
    for (int i = 0; i < n; i++) x[x.size() - 1 - i] *= (double)i / n;
}

XMInstrument OneShot(const char* name, std::vector<double> x, double rate, double contentHz, int volume) {
    FadeTail(x, 256);
    XMInstrument ins;
    ins.name = name;
    ins.sample.data = ToPcm(x);
    ins.sample.volume = volume;
    TuneSample(ins.sample, rate, contentHz);
    return ins;
}

XMInstrument Kick() {
    int n = (int)(0.42 * Rate);
    std::vector<double> x(n);
    double phase = 0;
    for (int i = 0; i < n; i++) {
        double t = i / Rate;
        double f = 44.0 + 120.0 * Exp(-t / 0.035) + 300.0 * Exp(-t / 0.004);
        phase += 2 * Pi * f / Rate;
        double body = Sin(phase) * Exp(-t / 0.28);
        double click = (i < 64 ? 0.4 * (1.0 - i / 64.0) : 0.0);
        x[i] = Tanh(1.6 * (body + click));
    }
    return OneShot("kick", x, Rate, 261.6255653, 64);
}

XMInstrument Snare() {
    int n = (int)(0.32 * Rate);
    std::vector<double> x(n);
    Noise noise(0x5a5e);
    double lp = 0, prev = 0;
    for (int i = 0; i < n; i++) {
        double t = i / Rate;
        double tone = 0.55 * (Sin(2 * Pi * 185 * t) + 0.5 * Sin(2 * Pi * 330 * t)) * Exp(-t / 0.045);
        double w = noise.Next();
        lp += 0.35 * (w - lp);       // soften the top
        double band = lp - prev;     // and drop the lows
        prev = lp;
        double rattle = 1.8 * band * Exp(-t / 0.11);
        x[i] = Tanh(1.3 * (tone + rattle));
    }
    return OneShot("snare", x, Rate, 261.6255653, 56);
}

XMInstrument Hat(const char* name, double seconds, double decay, uint32_t seed, int volume) {
    int n = (int)(seconds * Rate);
    std::vector<double> x(n);
    Noise noise(seed);
    double a = 0, b = 0;
    for (int i = 0; i < n; i++) {
        double t = i / Rate;
        double w = noise.Next();
        double hp = w - a;  // two one-pole high passes: only the sizzle stays
        a += 0.25 * (w - a);
        double hp2 = hp - b;
        b += 0.2 * (hp - b);
        // A few inharmonic square partials give the metallic ring.
        double metal = 0;
        const double f[4] = {3150, 4270, 5830, 7410};
        for (double fi : f) metal += (Sin(2 * Pi * fi * t) > 0 ? 0.12 : -0.12);
        x[i] = (hp2 + 0.5 * metal * hp2) * Exp(-t / decay) * std::min(1.0, i / 30.0);
    }
    return OneShot(name, x, Rate, 261.6255653, volume);
}

XMInstrument Crash() {
    const double rate = 32000.0;
    int n = (int)(1.8 * rate);
    std::vector<double> x(n);
    Noise noise(0xc7a5);
    double a = 0;
    for (int i = 0; i < n; i++) {
        double t = i / rate;
        double w = noise.Next();
        double hp = w - a;
        a += 0.3 * (w - a);
        double ring = 0.3 * Sin(2 * Pi * 3380 * t + 2.0 * Sin(2 * Pi * 5120 * t));
        x[i] = (hp + ring * 0.5) * (0.15 + 0.85 * Exp(-t / 0.08)) * Exp(-t / 0.6);
    }
    return OneShot("crash", x, rate, 261.6255653, 34);
}

// A looped tone built from whole cycles: harmonic h of cycle k has amplitude
// amp(h, k / cycles); the last loopCycles cycles are the steady loop.
XMInstrument CycleTone(const char* name, int cycleLength, int cycles, int loopCycles,
                       double (*amp)(int h, double progress), int harmonics) {
    std::vector<double> x((size_t)cycleLength * cycles);
    for (int k = 0; k < cycles; k++) {
        double progress = std::min(1.0, (double)k / (cycles - loopCycles));
        for (int i = 0; i < cycleLength; i++) {
            double ph = 2 * Pi * i / cycleLength;
            double v = 0;
            for (int h = 1; h <= harmonics; h++) v += amp(h, progress) * Sin(h * ph);
            x[(size_t)k * cycleLength + i] = v;
        }
    }
    XMInstrument ins;
    ins.name = name;
    ins.sample.data = ToPcm(x);
    ins.sample.loopStart = cycleLength * (cycles - loopCycles);
    ins.sample.loopLength = cycleLength * loopCycles;
    TuneSample(ins.sample, Rate, Rate / cycleLength);
    return ins;
}

double BassHarmonic(int h, double p) {
    // Starts bright (a soft saw) and settles to a round sub with a little
    // second and third harmonic, so each note has a pluck to it.
    double bright = (1.0 - p) * 0.6 / h;
    double steady = h == 1 ? 1.0 : h == 2 ? 0.28 : h == 3 ? 0.12 : 0.0;
    return steady + bright;
}

XMInstrument Bass() {
    XMInstrument ins = CycleTone("sub bass", 400, 24, 1, BassHarmonic, 12);
    ins.sample.volume = 50;
    ins.volumeEnvelope.points = {{0, 64}, {8, 50}, {24, 42}, {30, 0}};
    ins.volumeEnvelope.sustain = 2;
    ins.fadeout = 0x400;
    return ins;
}

// Five band-limited saws a few cents apart; each has a whole number of
// cycles in the loop, so the loop is seamless and the chorus beats on.
XMInstrument Pad() {
    const int loop = 32768;
    const int cycles[5] = {298, 299, 300, 301, 302};
    const double gain[5] = {0.6, 0.9, 1.0, 0.9, 0.6};
    std::vector<double> x(loop, 0.0);
    Noise noise(0x9ad);
    for (int v = 0; v < 5; v++) {
        double phase0 = (noise.Next() + 1.0) * Pi;
        for (int h = 1; h <= 36; h++) {
            double a = gain[v] / h * Exp(-h / 7.0);  // a gentle low pass: warm, not buzzy
            double w = 2 * Pi * cycles[v] * h / loop;
            double ph = phase0 * h;
            for (int i = 0; i < loop; i++) x[i] += a * Sin(w * i + ph);
        }
    }
    XMInstrument ins;
    ins.name = "pad";
    ins.sample.data = ToPcm(x);
    ins.sample.loopStart = 0;
    ins.sample.loopLength = loop;
    ins.sample.volume = 30;
    TuneSample(ins.sample, Rate, 300.0 * Rate / loop);
    ins.volumeEnvelope.points = {{0, 0}, {14, 64}, {40, 52}, {100, 0}};
    ins.volumeEnvelope.sustain = 2;
    ins.fadeout = 0x100;
    return ins;
}

// Karplus-Strong plucked string: a burst of noise in a delay line whose
// feedback averages neighbours, so the highs die first.
XMInstrument Pluck() {
    const int period = 100;  // 441 Hz
    int n = (int)(0.7 * Rate);
    std::vector<double> x(n), line(period);
    Noise noise(0x91c);
    for (int i = 0; i < period; i++) line[i] = noise.Next();
    double lp = 0;
    for (int i = 0; i < period; i++) {  // a darker excitation
        lp += 0.5 * (line[i] - lp);
        line[i] = lp;
    }
    for (int i = 0; i < n; i++) {
        int j = i % period;
        double next = line[(j + 1) % period];
        double out = line[j];
        line[j] = 0.996 * 0.5 * (out + next);
        x[i] = out * std::min(1.0, i / 20.0);
    }
    return OneShot("pluck", x, Rate, Rate / period, 40);
}

// FM bell: a modulator at 3.5 times the carrier gives the inharmonic
// partials; the modulation index falls faster than the tone.
XMInstrument Bell() {
    const double f = 441.0;
    int n = (int)(1.6 * Rate);
    std::vector<double> x(n);
    for (int i = 0; i < n; i++) {
        double t = i / Rate;
        double index = 2.2 * Exp(-t / 0.25) + 0.3;
        double env = Exp(-t / 0.55) * std::min(1.0, i / 40.0);
        double tone = Sin(2 * Pi * f * t + index * Sin(2 * Pi * 3.5 * f * t));
        double body = 0.35 * Sin(2 * Pi * 2 * f * t) * Exp(-t / 0.3);
        x[i] = (tone + body) * env;
    }
    return OneShot("bell", x, Rate, f, 44);
}

double LeadHarmonic(int h, double) {
    // Mostly odd harmonics (a hollow, square-like tone) with a soft top.
    double a = (h % 2 ? 1.0 : 0.35) / h;
    return a * Exp(-h / 10.0);
}

XMInstrument Lead() {
    XMInstrument ins = CycleTone("lead", 100, 4, 1, LeadHarmonic, 30);
    ins.sample.volume = 34;
    ins.volumeEnvelope.points = {{0, 0}, {2, 64}, {10, 46}, {24, 0}};
    ins.volumeEnvelope.sustain = 2;
    ins.fadeout = 0x300;
    ins.vibratoDepth = 3;
    ins.vibratoRate = 10;
    ins.vibratoSweep = 40;
    return ins;
}

// A noise swell whose filter opens as it rises: the build-up's riser, two
// bars long at C-4 (played an octave lower it lasts four).
XMInstrument Riser() {
    const double rate = 22050.0;
    int n = (int)(3.84 * rate);
    std::vector<double> x(n);
    Noise noise(0x7153);
    double lp = 0, lp2 = 0;
    for (int i = 0; i < n; i++) {
        double p = (double)i / n;
        double k = 0.02 + 0.6 * p * p;
        lp += k * (noise.Next() - lp);
        lp2 += k * (lp - lp2);
        x[i] = lp2 * (0.05 + 0.95 * p * p) / (0.3 + k);
    }
    return OneShot("riser", x, rate, 261.6255653, 30);
}
}  // namespace

std::vector<XMInstrument> MakeSoundtrackInstruments() {
    std::vector<XMInstrument> list;
    list.push_back(Kick());
    list.push_back(Snare());
    list.push_back(Hat("closed hat", 0.09, 0.022, 0x4a7, 30));
    list.push_back(Hat("open hat", 0.42, 0.16, 0x4a8, 24));
    list.push_back(Crash());
    list.push_back(Bass());
    list.push_back(Pad());
    list.push_back(Pluck());
    list.push_back(Bell());
    list.push_back(Lead());
    list.push_back(Riser());
    return list;
}
