#include "tools/capture/frame_writer.h"

#include <cstring>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace {

struct FrameWriterState {
    FrameWriteFunction write = nullptr;  // what is done with each frame
    CapturedFrame slots[2];              // the frame being written and the next one
    bool threaded = false;               // frames are written on the writer thread
    int pending = -1;                    // slot handed over and not yet taken, or -1
    int writing = -1;                    // slot the writer is working on, or -1
    bool finishing = false;              // no more frames: the thread ends when idle
#ifndef __EMSCRIPTEN__
    std::thread thread;                  // the writer
    std::mutex lock;                     // guards pending, writing and finishing
    std::condition_variable changed;     // signalled on every change of them
#endif
};

FrameWriterState Writer;

#ifndef __EMSCRIPTEN__
void WriterLoop() {
    std::unique_lock<std::mutex> lk(Writer.lock);
    for (;;) {
        Writer.changed.wait(lk, [] { return Writer.pending >= 0 || Writer.finishing; });
        if (Writer.pending < 0) return;  // finishing, nothing left
        Writer.writing = Writer.pending;
        Writer.pending = -1;
        Writer.changed.notify_all();
        lk.unlock();
        Writer.write(Writer.slots[Writer.writing]);
        lk.lock();
        Writer.writing = -1;
        Writer.changed.notify_all();
    }
}
#endif

}  // namespace

bool StartFrameWriter(FrameWriteFunction write, int width, int height, bool ownThread) {
    Writer.write = write;
    for (CapturedFrame& s : Writer.slots) {
        s.image = AllocImage(width, height);
        if (!s.image.pixels) return false;
    }
#ifdef __EMSCRIPTEN__
    ownThread = false;
#else
    if (ownThread) Writer.thread = std::thread(WriterLoop);
#endif
    Writer.threaded = ownThread;
    return true;
}

static void CopyInto(CapturedFrame& slot, const Image& frame, int64_t number, int part) {
    size_t n = (size_t)slot.image.width * slot.image.height;
    if (frame.width == slot.image.width && frame.height == slot.image.height && frame.pixels)
        memcpy(slot.image.pixels, frame.pixels, n * 4);
    slot.number = number;
    slot.part = part;
}

void HandFrame(const Image& frame, int64_t number, int part) {
    if (!Writer.threaded) {
        CopyInto(Writer.slots[0], frame, number, part);
        Writer.write(Writer.slots[0]);
        return;
    }
#ifndef __EMSCRIPTEN__
    std::unique_lock<std::mutex> lk(Writer.lock);
    Writer.changed.wait(lk, [] { return Writer.pending < 0; });
    int slot = Writer.writing == 0 ? 1 : 0;
    lk.unlock();
    CopyInto(Writer.slots[slot], frame, number, part);
    lk.lock();
    Writer.pending = slot;
    Writer.changed.notify_all();
#endif
}

void FinishFrameWriter() {
    if (!Writer.threaded) return;
#ifndef __EMSCRIPTEN__
    {
        std::lock_guard<std::mutex> g(Writer.lock);
        Writer.finishing = true;
    }
    Writer.changed.notify_all();
    Writer.thread.join();
    Writer.threaded = false;
#endif
}
