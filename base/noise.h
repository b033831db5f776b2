// Deterministic noise and random numbers for pictures painted by code (the
// content tool's textures and layers, the start-up dialog's pictures). The
// same arguments give the same value on every run: plain float arithmetic
// on integer hashes, nothing drawn from the clock or a table made at start.
#pragma once
#include <cstdint>

// A 32-bit integer hash with good avalanche (lowbias32).
uint32_t Hash32(uint32_t x);

// Smooth value noise in 0..1 on an integer lattice, quintic interpolation.
float ValueNoise(float x, float y, uint32_t seed);
// The same lattice with cubic (smoothstep) interpolation: softer, and its
// slope does not vanish between lattice points as the quintic one's does.
float CubicValueNoise(float x, float y, uint32_t seed);
// Sum of `octaves` ValueNoise layers, each at twice the frequency and half
// the weight of the previous one, normalised to 0..1.
float FractalNoise(float x, float y, int octaves, uint32_t seed);

// Value noise (quintic) whose lattice repeats every `period` cells, so a
// picture made from it tiles seamlessly. Its lattice is its own: the values
// differ from ValueNoise's for the same seed.
float PeriodicNoise(float x, float y, int period, uint32_t seed);
// Cellular noise on a grid of `cells` x `cells` cells that repeats, one
// feature point a cell: f1 and f2 are the distances from (x, y) to the
// nearest and the second-nearest point.
void PeriodicCells(float x, float y, int cells, uint32_t seed, float& f1, float& f2);

// A small linear congruential generator; the sequence depends on the seed only.
struct Lcg {
    uint32_t state;  // the last number handed out (the seed before the first)
    explicit Lcg(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // Uniform in [0, 1).
    float Unit() { return (float)(Next() >> 8) * (1.0f / 16777216.0f); }
};
