// The SSE2 intrinsics on every processor: the compiler's own on x86-64,
// emscripten's on WebAssembly (built with -msimd128 -msse2, they map onto
// wasm SIMD), SIMDe's portable forms (NEON on arm64) elsewhere, so the SSE2
// paths are one source for all targets. AVX2 code exists only on x86-64: it
// is compiled where VORMARK_AVX2 is 1 and runs behind UseAVX2() (base/cpu.h).
//
// Translated SSE2 is not always faster than a loop's scalar form (GCC
// vectorises some plain loops by itself, and some SSE2 steps have no single
// NEON or wasm instruction). Such a path asks UseSSE2Natively(): on x86-64
// the same as UseSSE2(), elsewhere false, so its scalar form runs there.
#pragma once

#include "base/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VORMARK_AVX2 1
#define VORMARK_NATIVE_SSE2 1
#elif defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#define VORMARK_AVX2 0
#define VORMARK_NATIVE_SSE2 0
#else
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>
#define VORMARK_AVX2 0
#define VORMARK_NATIVE_SSE2 0
#endif

inline bool UseSSE2Natively() { return VORMARK_NATIVE_SSE2 && UseSSE2(); }
