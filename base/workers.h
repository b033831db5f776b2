// The worker pool: the per-pixel work of a frame (2D operations, zoom blurs,
// the tunnel, the rasterizer, the display conversion) is split into bands of
// rows that run on every core at once.
//
// The pool is started once, with one drawing thread per processor core (the
// caller counts as one); VORMARK_THREADS=N sets the number instead, and 1 is
// the single-threaded path: no thread is started and every band function is
// called once, on the caller, over all rows. The browser build always draws
// on one thread.
//
// The promise every banded routine keeps: a pixel's value depends only on
// the frame, never on the number of threads or on where a band starts, so
// every thread count gives the same bits.
//
// A dispatch takes one lock and wakes the helpers once; the bands are
// claimed from a counter, so nothing is locked per row or pixel and nothing
// is allocated per frame. A band function may itself call RunBands: the
// inner call runs on the calling thread, over all its rows.
#pragma once

// Called for the rows y0 <= y < y1 of one band.
typedef void (*BandFunction)(void* context, int y0, int y1);

// Starts the pool if it is not running yet: `threads` drawing threads, or
// with threads <= 0 the environment's VORMARK_THREADS, else one per core.
// Safe to call more than once; the first call that starts it wins.
void StartWorkers(int threads = 0);

// Stops the helpers and joins them (tests, the end of the program); the next
// RunBands or StartWorkers starts the pool again.
void StopWorkers();

// Between KeepWorkersAwake(true) and (false) a frame is being drawn: the
// sleeping helpers are woken at once, ahead of the frame's first dispatch,
// and a thread waiting for the pool keeps asking instead of sleeping until
// the call with false. Waking a sleeping helper took 35 us to 2.4 ms on the
// build machine (a virtual one), more than many of a frame's dispatches
// last. Does not start the pool; no effect on one thread.
void KeepWorkersAwake(bool awake);

// The number of drawing threads (the caller included); starts the pool.
int WorkerCount();

// Bands per drawing thread: more bands than threads, claimed as each
// thread becomes free, even out uneven rows (the sky and the ground of a
// scene) and a thread the system holds back for a moment; and a band of a
// full frame (64 rows of 1280 pixels at two threads: 320 KB) stays in the
// core's cache through a scene's steps (clear, backdrop, triangles,
// overlay). 8 measured faster than 4 here, whole show at 1280x1024.
constexpr int kBandsPerThread = 8;

// Splits rows 0..rows-1 into kBandsPerThread bands per drawing thread
// (fewer when there are fewer rows), calls fn(context, y0, y1) for each band
// and returns when every band is done. Bands are contiguous and cover every
// row exactly once. Runs fn once over all rows on the caller when the pool
// has one thread, when rows < 2, or inside a band.
void RunBands(int rows, BandFunction fn, void* context);

// RunBands for work of `rows` rows of `width` pixels: small images (below
// about a 128x128 block) are not worth waking the helpers for and run on the
// caller.
void RunPixelBands(int rows, int width, BandFunction fn, void* context);

// The threads a VORMARK_THREADS value asks for: a whole number from 1 to
// 64, else 0 (the value is ignored and the cores decide).
int ParseThreadCount(const char* value);
