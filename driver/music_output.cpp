// Live output on the desktop: SDL's audio thread renders into the device, a
// delivery thread calls OnSync at the moment each sync is heard, and without
// a device a pacing thread renders against the monotonic clock instead.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/music_output.h"

namespace {

// Everything the live output keeps, in one place.
struct MusicOutputState {
    struct {
        std::mutex mutex;            // guards the fields below up to stopRequested
        std::condition_variable cond;  // rendering, stopping or a due sync
        PendingSync queue[PendingSyncQueueSize];  // syncs waiting for their moment
        int head = 0, tail = 0;        // next to deliver, next free slot
        bool renderDone = false;       // the renderer has queued its last sync
        bool stopRequested = false;    // StopMusic: threads end now
        std::thread thread;            // calls OnSync when a sync is heard
    } delivery;
    int audioInited = 0;           // SDL's audio subsystem is initialised by us
    SDL_AudioDeviceID device = 0;  // the open output device, or 0 (silent)
    int deviceFrames = 0;          // frames per device buffer
    std::thread pacingThread;      // renders against the clock when silent
    std::vector<MusicSync> callbackSyncs;  // the audio callback's scratch list
    std::atomic<int> callbacks{0};  // audio callbacks run since the program started
};
MusicOutputState Output;

std::chrono::steady_clock::time_point AtNs(int64_t ns) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(ns)));
}

// Queues syncs whose frame anchorFrame is heard at anchorNs.
void QueueSyncs(const std::vector<MusicSync>& syncs, int64_t anchorFrame, int64_t anchorNs) {
    if (syncs.empty()) return;
    {
        std::lock_guard<std::mutex> lock(Output.delivery.mutex);
        for (const MusicSync& s : syncs) {
            if (Output.delivery.tail - Output.delivery.head >= PendingSyncQueueSize) break;  // cannot happen: at most a buffer ahead
            Output.delivery.queue[Output.delivery.tail % PendingSyncQueueSize] = {anchorNs + MusicFramesToNs(s.frame - anchorFrame), s.value};
            Output.delivery.tail++;
        }
    }
    Output.delivery.cond.notify_all();
}

void MarkRenderDone() {
    {
        std::lock_guard<std::mutex> lock(Output.delivery.mutex);
        Output.delivery.renderDone = true;
    }
    Output.delivery.cond.notify_all();
}

void DeliveryLoop() {
    std::unique_lock<std::mutex> lock(Output.delivery.mutex);
    for (;;) {
        Output.delivery.cond.wait(lock, [] { return Output.delivery.stopRequested || Output.delivery.head != Output.delivery.tail || Output.delivery.renderDone; });
        if (Output.delivery.stopRequested) return;
        if (Output.delivery.head == Output.delivery.tail) return;  // rendering is done and all was delivered
        PendingSync next = Output.delivery.queue[Output.delivery.head % PendingSyncQueueSize];
        if (Output.delivery.cond.wait_until(lock, AtNs(next.due), [] { return Output.delivery.stopRequested; })) return;
        lock.unlock();
        OnSync(0, 0, (uint32_t)next.value, 0);
        lock.lock();
        // Taken off the queue only once delivered: an empty queue means
        // every sync has had its effect (MusicOutputPlayedOut relies on it).
        Output.delivery.head++;
    }
}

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

// Without output: render 10 ms at a time against the monotonic clock; a
// frame is "heard" at the moment it is rendered.
void PacingLoop() {
    constexpr int Chunk = MusicSampleRate / 100;
    static int16_t scratch[Chunk * 2];
    std::vector<MusicSync> syncs;
    syncs.reserve(64);
    int64_t start = MusicNowNs();
    while (!MusicFinished()) {
        {
            std::unique_lock<std::mutex> lock(Output.delivery.mutex);
            if (Output.delivery.cond.wait_until(lock, AtNs(start + MusicFramesToNs(MusicFramesPlayed())),
                                     [] { return Output.delivery.stopRequested; }))
                return;
        }
        syncs.clear();
        RenderMusicSyncs(scratch, Chunk, syncs);
        QueueSyncs(syncs, 0, start);
    }
    MarkRenderDone();
}

}  // namespace

void StartMusicOutput(int sound) {
    if (Output.delivery.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(Output.delivery.mutex);
        Output.delivery.head = Output.delivery.tail = 0;
        Output.delivery.renderDone = Output.delivery.stopRequested = false;
    }
    if (sound) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            Output.audioInited = 1;
            SDL_AudioSpec want = {}, have = {};
            want.freq = MusicSampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 1024;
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
    Output.delivery.thread = std::thread(DeliveryLoop);
    if (Output.device)
        SDL_PauseAudioDevice(Output.device, 0);
    else
        Output.pacingThread = std::thread(PacingLoop);
}

void StopMusicOutput() {
    if (Output.device) {
        SDL_CloseAudioDevice(Output.device);  // waits for a running callback
        Output.device = 0;
    }
    if (Output.audioInited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Output.audioInited = 0;
    }
    {
        std::lock_guard<std::mutex> lock(Output.delivery.mutex);
        Output.delivery.stopRequested = true;
    }
    Output.delivery.cond.notify_all();
    if (Output.pacingThread.joinable()) Output.pacingThread.join();
    if (Output.delivery.thread.joinable()) Output.delivery.thread.join();
}

// The threads deliver the syncs themselves.
int MusicOutputPlayedOut() {
    std::lock_guard<std::mutex> lock(Output.delivery.mutex);
    return Output.delivery.renderDone && Output.delivery.head == Output.delivery.tail;
}

void PumpMusic() {}

int MusicAudioCallbacks() { return Output.callbacks.load(std::memory_order_relaxed); }
