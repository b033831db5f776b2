// Live output of the music: renders the module into the sound device (or,
// without one, against the monotonic clock) and calls OnSync at the moment
// each sync is heard. One state record, one sync queue, one device set-up and
// one audio callback serve every platform; only the threading differs, in
// the two backend sections at the end:
//
//   desktop  SDL's audio thread renders into the device, a delivery thread
//            sleeps until each queued sync is due and calls OnSync, and
//            without a device a pacing thread renders against the clock.
//   browser  one thread. SDL's audio callback runs between frames (the
//            page's audio processing), and PumpMusic, called by the main loop
//            before each frame, delivers the due syncs and, without a device,
//            renders the music up to the clock.
//
// Index of this file
//   [SECTION] State record
//   [SECTION] Threading primitives (the only per-platform piece of the shared code)
//   [SECTION] Sync queue: QueueSyncs, DeliverDueSyncs, MarkRenderDone
//   [SECTION] Device and audio callback: OpenDevice, CloseDevice, AudioCallback
//   [SECTION] Silent rendering against the clock: RenderSilentlyUpTo
//   [SECTION] Backend: threads (desktop)
//   [SECTION] Backend: main thread (browser)
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>
#ifndef __EMSCRIPTEN__
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "driver/music_output.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] State record
//-----------------------------------------------------------------------------

#ifdef __EMSCRIPTEN__
// A browser runs the audio callback on the thread that also draws the
// frames: a longer buffer than the desktop's rides out a slow frame.
constexpr int DeviceFrames = 2048;
// A context that has not asked for samples this long after the start was not
// allowed to play (no click on the page): the music goes on silently.
constexpr int64_t DeviceStartLimitNs = 1500000000;
#else
constexpr int DeviceFrames = 1024;
#endif
// Silent rendering goes 10 ms at a time.
constexpr int SilentChunk = MusicSampleRate / 100;

// Everything the live output keeps, in one place.
struct MusicOutputState {
    int running = 0;               // 1 from StartMusicOutput to StopMusicOutput
    int audioInited = 0;           // SDL's audio subsystem is initialised by us
    SDL_AudioDeviceID device = 0;  // the open output device, or 0 (silent)
    int deviceFrames = 0;          // frames per device buffer
    std::vector<MusicSync> callbackSyncs;  // the audio callback's scratch list
    std::atomic<int> callbacks{0};  // audio callbacks run since the program started
    int64_t silentStartNs = 0;     // silent: the moment the module's first frame is heard
    std::vector<MusicSync> silentSyncs;       // silent rendering's scratch list
    int16_t silentScratch[SilentChunk * 2];   // silent rendering's samples, thrown away
    // The sync queue; guarded by the queue lock (desktop: mutex below).
    PendingSync queue[PendingSyncQueueSize];  // syncs waiting for their moment, in time order
    int head = 0, tail = 0;        // next to deliver, next free slot
    int delivering = 0;            // 1 while a sync taken off the queue is in OnSync
    bool renderDone = false;       // the renderer has queued its last sync
#ifdef __EMSCRIPTEN__
    int64_t startNs = 0;           // when output started
    int callbacksAtStart = 0;      // callbacks when output started
#else
    std::mutex mutex;              // the queue lock: guards the queue fields and stopRequested
    std::condition_variable cond;  // rendering, stopping or a due sync
    bool stopRequested = false;    // StopMusicOutput: the threads end now
    std::thread deliveryThread;    // calls OnSync when a sync is heard
    std::thread pacingThread;      // renders against the clock when silent
#endif
};
MusicOutputState Output;

//-----------------------------------------------------------------------------
// [SECTION] Threading primitives
//-----------------------------------------------------------------------------
// QueueLock guards the sync queue; WakeDelivery tells the delivery side that
// the queue changed. In the browser there is one thread: both do nothing.

#ifdef __EMSCRIPTEN__
struct QueueLock {
    ~QueueLock() {}  // held for its scope, as the desktop's lock is (and so not "unused")
    void lock() {}
    void unlock() {}
};
QueueLock LockQueue() { return {}; }
void WakeDelivery() {}
#else
using QueueLock = std::unique_lock<std::mutex>;
QueueLock LockQueue() { return QueueLock(Output.mutex); }
void WakeDelivery() { Output.cond.notify_all(); }
#endif

//-----------------------------------------------------------------------------
// [SECTION] Sync queue
//-----------------------------------------------------------------------------

// Takes the oldest sync off the queue and calls OnSync with it, the lock
// released meanwhile (OnSync runs a part's sync function). `delivering`
// keeps the queue "not played out" until the sync has had its effect.
void DeliverOldest(QueueLock& lock) {
    PendingSync next = Output.queue[Output.head % PendingSyncQueueSize];
    Output.head++;
    Output.delivering = 1;
    lock.unlock();
    OnSync(0, 0, (uint32_t)next.value, 0);
    lock.lock();
    Output.delivering = 0;
}

// Queues syncs whose frame anchorFrame is heard at anchorNs. A full queue
// (a browser page hidden for minutes; on the desktop at most a device buffer
// waits) hands its oldest sync over at once, so that none is lost.
void QueueSyncs(const std::vector<MusicSync>& syncs, int64_t anchorFrame, int64_t anchorNs) {
    if (syncs.empty()) return;
    {
        QueueLock lock = LockQueue();
        for (const MusicSync& s : syncs) {
            if (Output.tail - Output.head >= PendingSyncQueueSize) DeliverOldest(lock);
            Output.queue[Output.tail % PendingSyncQueueSize] = {
                anchorNs + MusicFramesToNs(s.frame - anchorFrame), s.value};
            Output.tail++;
        }
    }
    WakeDelivery();
}

// Calls OnSync for every queued sync whose moment is at or before now, in
// order. The caller holds the lock.
void DeliverDueSyncs(QueueLock& lock, int64_t now) {
    while (Output.head != Output.tail && Output.queue[Output.head % PendingSyncQueueSize].due <= now)
        DeliverOldest(lock);
}

void MarkRenderDone() {
    {
        QueueLock lock = LockQueue();
        Output.renderDone = true;
    }
    WakeDelivery();
}

void ResetQueue() {
    QueueLock lock = LockQueue();
    Output.head = Output.tail = 0;
    Output.delivering = 0;
    Output.renderDone = false;
}

//-----------------------------------------------------------------------------
// [SECTION] Device and audio callback
//-----------------------------------------------------------------------------

// SDL asks for the buffer that plays after the one it is playing now, so its
// first frame is heard about one device buffer from this moment.
void AudioCallback(void*, Uint8* stream, int len) {
    Output.callbacks.fetch_add(1, std::memory_order_relaxed);
    int64_t now = MusicNowNs();
    int64_t first = MusicFramesPlayed();
    Output.callbackSyncs.clear();
    RenderMusicSyncs((int16_t*)stream, len / 4, Output.callbackSyncs);
    QueueSyncs(Output.callbackSyncs, first, now + MusicFramesToNs(Output.deviceFrames));
    if (MusicFinished()) MarkRenderDone();
}

// Opens the default device, paused, for 44100 Hz 16-bit stereo; says so on
// stdout when there is none (the music then goes on silently).
void OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        Output.audioInited = 1;
        SDL_AudioSpec want = {}, have = {};
        want.freq = MusicSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = DeviceFrames;
        want.callback = AudioCallback;
        Output.callbackSyncs.reserve(256);
        Output.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (Output.device) Output.deviceFrames = have.samples;
    }
    if (!Output.device) {
        printf("Music: no usable sound device (%s); playing without sound.\n", SDL_GetError());
        fflush(stdout);
    }
}

// Closes the device (SDL waits for a running callback) and the subsystem.
void CloseDevice() {
    if (Output.device) {
        SDL_CloseAudioDevice(Output.device);
        Output.device = 0;
    }
    if (Output.audioInited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Output.audioInited = 0;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Silent rendering against the clock
//-----------------------------------------------------------------------------

// Without a device: renders the music up to the clock, 10 ms at a time; a
// frame is "heard" at the moment it is rendered. Marks the render done at
// the song's end.
void RenderSilentlyUpTo(int64_t now) {
    while (!MusicFinished() && Output.silentStartNs + MusicFramesToNs(MusicFramesPlayed()) <= now) {
        Output.silentSyncs.clear();
        RenderMusicSyncs(Output.silentScratch, SilentChunk, Output.silentSyncs);
        QueueSyncs(Output.silentSyncs, 0, Output.silentStartNs);
    }
    if (MusicFinished()) MarkRenderDone();
}

void StartSilentClock(int64_t now) {
    Output.silentStartNs = now - MusicFramesToNs(MusicFramesPlayed());
    Output.silentSyncs.reserve(64);
}

}  // namespace

// 1 once the output has rendered the song's end and every sync it queued
// has had its effect.
int MusicOutputPlayedOut() {
    QueueLock lock = LockQueue();
    return Output.renderDone && Output.head == Output.tail && !Output.delivering;
}

int MusicAudioCallbacks() { return Output.callbacks.load(std::memory_order_relaxed); }

#ifndef __EMSCRIPTEN__
//-----------------------------------------------------------------------------
// [SECTION] Backend: threads (desktop)
//-----------------------------------------------------------------------------

namespace {

std::chrono::steady_clock::time_point AtNs(int64_t ns) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(ns)));
}

// Sleeps until the oldest queued sync is due and delivers it; ends when the
// render is done and the queue is empty, or at once on a stop.
void DeliveryLoop() {
    QueueLock lock = LockQueue();
    for (;;) {
        Output.cond.wait(lock, [] { return Output.stopRequested || Output.head != Output.tail || Output.renderDone; });
        if (Output.stopRequested) return;
        if (Output.head == Output.tail) return;  // rendering is done and all was delivered
        int64_t due = Output.queue[Output.head % PendingSyncQueueSize].due;
        if (Output.cond.wait_until(lock, AtNs(due), [] { return Output.stopRequested; })) return;
        DeliverDueSyncs(lock, due);
    }
}

// Without a device: sleeps until the next 10 ms are due, renders them.
void PacingLoop() {
    while (!MusicFinished()) {
        {
            QueueLock lock = LockQueue();
            if (Output.cond.wait_until(lock, AtNs(Output.silentStartNs + MusicFramesToNs(MusicFramesPlayed())),
                                       [] { return Output.stopRequested; }))
                return;
        }
        RenderSilentlyUpTo(MusicNowNs());
    }
    MarkRenderDone();
}

}  // namespace

void StartMusicOutput(int sound) {
    if (Output.running) return;
    ResetQueue();
    {
        QueueLock lock = LockQueue();
        Output.stopRequested = false;
    }
    if (sound) OpenDevice();
    Output.running = 1;
    Output.deliveryThread = std::thread(DeliveryLoop);
    if (Output.device) {
        SDL_PauseAudioDevice(Output.device, 0);
    } else {
        StartSilentClock(MusicNowNs());
        Output.pacingThread = std::thread(PacingLoop);
    }
}

void StopMusicOutput(int deliverQueued) {
    CloseDevice();
    {
        QueueLock lock = LockQueue();
        Output.stopRequested = true;
    }
    WakeDelivery();
    if (Output.pacingThread.joinable()) Output.pacingThread.join();
    if (Output.deliveryThread.joinable()) Output.deliveryThread.join();
    if (deliverQueued) {
        QueueLock lock = LockQueue();
        DeliverDueSyncs(lock, INT64_MAX);
    }
    Output.running = 0;
}

// The threads deliver the syncs themselves.
void PumpMusic() {}

#else
//-----------------------------------------------------------------------------
// [SECTION] Backend: main thread (browser)
//-----------------------------------------------------------------------------

void StartMusicOutput(int sound) {
    if (Output.running) return;
    ResetQueue();
    if (sound) OpenDevice();
    Output.running = 1;
    Output.callbacksAtStart = Output.callbacks.load(std::memory_order_relaxed);
    Output.startNs = MusicNowNs();
    StartSilentClock(Output.startNs);
    if (Output.device) SDL_PauseAudioDevice(Output.device, 0);
}

void StopMusicOutput(int deliverQueued) {
    CloseDevice();
    Output.running = 0;
    if (deliverQueued) {
        QueueLock lock = LockQueue();
        DeliverDueSyncs(lock, INT64_MAX);
    }
    ResetQueue();
}

void PumpMusic() {
    if (!Output.running) return;
    int64_t now = MusicNowNs();
    if (Output.device && Output.callbacks.load(std::memory_order_relaxed) == Output.callbacksAtStart &&
        now - Output.startNs > DeviceStartLimitNs) {
        printf("Music: the browser did not start the sound; playing without sound.\n");
        fflush(stdout);
        CloseDevice();
        StartSilentClock(now);
    }
    if (!Output.device) RenderSilentlyUpTo(now);
    QueueLock lock = LockQueue();
    DeliverDueSyncs(lock, now);
}

#endif
