// The capture's frame pipeline: a presented frame is copied and handed to a
// writer thread (PNG files, digests, the pipe to ffmpeg), and the next frame
// renders while it is written, so a capture takes about as long as the
// slower of the two, not their sum. The frames are written one at a time,
// in the order they were presented, so every output is the same as when
// each frame is written before the next renders; with one drawing thread
// (VORMARK_THREADS=1) and in the browser build that is what happens.
#pragma once
#include <cstdint>

#include "base/image.h"

// One presented frame as the writer sees it.
struct CapturedFrame {
    Image image;     // a copy of the frame's pixels
    int64_t number;  // its frame number from the start of the capture
    int part;        // the part showing when it was presented
};

typedef void (*FrameWriteFunction)(const CapturedFrame& frame);

// Sets the writer up for frames of width x height: write is called for
// every frame handed over, on a thread of its own when ownThread is set,
// else on the caller within HandFrame. Allocates the two frame copies once.
// Returns false when they cannot be allocated.
bool StartFrameWriter(FrameWriteFunction write, int width, int height, bool ownThread);

// Hands a copy of `frame` (the writer's size) over. Waits only while the
// writer has not yet taken the frame handed before.
void HandFrame(const Image& frame, int64_t number, int part);

// Waits until every frame handed over is written and ends the thread.
void FinishFrameWriter();
