// The SSE2 intrinsics, and the AVX2 ones where they exist. AVX2 code is
// x86-only: it is compiled where VORMARK_AVX2 is 1 and runs behind
// UseAVX2() (base/cpu.h). The WebAssembly build (-msimd128 -msse2) takes
// emscripten's own SSE2 header, which maps the SSE2 paths onto wasm SIMD.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORMARK_AVX2 1
#else
#include <emmintrin.h>
#define VORMARK_AVX2 0
#endif
