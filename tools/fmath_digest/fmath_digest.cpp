// vormark-fmath-digest: the bits of every elementary function of
// base/fmath.h over a million deterministic inputs each, as SHA-256 digests,
// one line per function and one over them all. Every target (Linux x86-64
// and arm64, Windows, the browser) must print the lines recorded in
// tests/digests/fmath.txt: the functions are plain IEEE arithmetic, so any
// difference is a compiler or a flag breaking that.
//
// Inputs come from a fixed 64-bit generator: three quarters spread over the
// range the show and the content tool use (and a margin), one quarter raw
// bit patterns (huge, tiny, subnormal, infinite, NaN). A NaN result is
// hashed as one fixed pattern: processors (and WebAssembly) differ in the
// payload a NaN carries, and no NaN reaches a pixel.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/fmath.h"
#include "tools/capture/sha256.h"

namespace {

const int kInputs = 1000000;

// SplitMix64: a fixed sequence on every machine.
struct Rng {
    uint64_t s;
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

double FromBits(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

float FromBits32(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A double input: usually in [lo, hi], sometimes any bit pattern.
double Input(Rng& rng, double lo, double hi) {
    uint64_t r = rng.Next();
    if ((r & 3) == 0) return FromBits(rng.Next());
    return lo + (hi - lo) * ((double)(r >> 11) * 0x1p-53);
}

float InputF(Rng& rng, double lo, double hi) {
    uint64_t r = rng.Next();
    if ((r & 3) == 0) return FromBits32((uint32_t)rng.Next());
    return (float)(lo + (hi - lo) * ((double)(r >> 11) * 0x1p-53));
}

// Appends a result's bits, little-endian, NaNs as one pattern.
void Put(Sha256& h, double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    if (v != v) u = 0x7FF8000000000000ull;
    uint8_t b[8];
    for (int i = 0; i < 8; i++) b[i] = (uint8_t)(u >> (8 * i));
    h.Add(b, 8);
}

void PutF(Sha256& h, float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    if (v != v) u = 0x7FC00000u;
    uint8_t b[4];
    for (int i = 0; i < 4; i++) b[i] = (uint8_t)(u >> (8 * i));
    h.Add(b, 4);
}

struct One {
    const char* name;
    double lo, hi;  // the usual range of the first argument
    double (*d)(double);
    float (*f)(float);
};

struct Two {
    const char* name;
    double lo, hi, lo2, hi2;  // usual ranges of the two arguments
    double (*d)(double, double);
    float (*f)(float, float);
};

}  // namespace

int main() {
    const One ones[] = {
        {"Sin", -400, 400, Sin, Sin},     {"Cos", -400, 400, Cos, Cos},      {"Tan", -10, 10, Tan, Tan},
        {"Acos", -1, 1, Acos, Acos},      {"Exp", -800, 10, Exp, Exp},        {"Log2", 0, 100, Log2, Log2},
        {"Tanh", -8, 8, Tanh, Tanh},
    };
    const Two twos[] = {
        {"Atan2", -400, 400, -400, 400, Atan2, Atan2},
        {"Pow", 0, 12, -6, 45, Pow, Pow},
    };
    Sha256 all;
    auto report = [&](const std::string& name, Sha256& h) {
        std::string hex = h.Hex();
        std::printf("%-12s %s\n", name.c_str(), hex.c_str());
        all.Add(hex.data(), hex.size());
    };
    uint64_t seed = 1;
    for (const One& f : ones) {
        Sha256 hd, hf;
        Rng rd{seed++}, rf{seed++};
        for (int i = 0; i < kInputs; i++) Put(hd, f.d(Input(rd, f.lo, f.hi)));
        for (int i = 0; i < kInputs; i++) PutF(hf, f.f(InputF(rf, f.lo, f.hi)));
        report(std::string(f.name) + " double", hd);
        report(std::string(f.name) + " float", hf);
    }
    for (const Two& f : twos) {
        Sha256 hd, hf;
        Rng rd{seed++}, rf{seed++};
        for (int i = 0; i < kInputs; i++) {
            double a = Input(rd, f.lo, f.hi), b = Input(rd, f.lo2, f.hi2);
            Put(hd, f.d(a, b));
        }
        for (int i = 0; i < kInputs; i++) {
            float a = InputF(rf, f.lo, f.hi), b = InputF(rf, f.lo2, f.hi2);
            PutF(hf, f.f(a, b));
        }
        report(std::string(f.name) + " double", hd);
        report(std::string(f.name) + " float", hf);
    }
    std::printf("%-12s %s\n", "all", all.Hex().c_str());
    return 0;
}
