#include "driver/music.h"

#include <SDL.h>
#include <xmp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "driver/demo.h"
#include "driver/xm_sync.h"

namespace {

// The renderer core, shared by the SDL callback, the silent pacing thread
// and lock-step callers. Only one thread renders at a time.
struct MusicPlayer {
    xmp_context ctx = nullptr;      // libxmp's player, or null without a module
    XMSyncTable table;              // the sync values of every pattern row
    std::vector<uint8_t> bytes;     // the module with its sync commands cleared
    const int16_t* tick = nullptr;  // samples of the tick being output
    int tickLeft = 0;               // frames of it not yet output
    int64_t played = 0;             // frames output so far
    double duration = 0;            // the module's length as libxmp estimates it
};

// Real-time delivery: the renderer queues each sync with the moment its
// audio is heard; the delivery thread calls OnSync at that moment.
struct PendingSync {
    int64_t due;  // steady clock, nanoseconds
    int value;
};
constexpr int QueueSize = 1024;

// Everything the music module keeps, in one place.
struct MusicState {
    MusicPlayer player;           // the module and the renderer's position
    MemFile file;                 // the demo's module file: its data outlives playback
    std::atomic<int> finished{0}; // 1 once the song has played to its end
    int loaded = 0;               // 1 while a module is loaded
    int sound = 0;                // 1: output on the default device was asked for
    int lockstep = 0;             // loaded for RenderMusic: StartMusic starts nothing
    char problem[200] = "no music has been loaded";  // why the last load failed
    struct {
        std::mutex mutex;            // guards the fields below up to stopRequested
        std::condition_variable cond;  // rendering, stopping or a due sync
        PendingSync queue[QueueSize];  // syncs waiting for their moment
        int head = 0, tail = 0;        // next to deliver, next free slot
        bool renderDone = false;       // the renderer has queued its last sync
        bool stopRequested = false;    // StopMusic: threads end now
        std::thread thread;            // calls OnSync when a sync is heard
    } delivery;
    struct {
        int audioInited = 0;           // SDL's audio subsystem is initialised by us
        SDL_AudioDeviceID device = 0;  // the open output device, or 0 (silent)
        int deviceFrames = 0;          // frames per device buffer
        std::thread pacingThread;      // renders against the clock when silent
        std::vector<MusicSync> callbackSyncs;  // the audio callback's scratch list
    } output;
};
MusicState Music;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t FramesToNs(int64_t frames) { return frames * 1000000000 / MusicSampleRate; }

std::chrono::steady_clock::time_point AtNs(int64_t ns) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(ns)));
}

// Queues syncs whose frame anchorFrame is heard at anchorNs.
void QueueSyncs(const std::vector<MusicSync>& syncs, int64_t anchorFrame, int64_t anchorNs) {
    if (syncs.empty()) return;
    {
        std::lock_guard<std::mutex> lock(Music.delivery.mutex);
        for (const MusicSync& s : syncs) {
            if (Music.delivery.tail - Music.delivery.head >= QueueSize) break;  // cannot happen: at most a buffer ahead
            Music.delivery.queue[Music.delivery.tail % QueueSize] = {anchorNs + FramesToNs(s.frame - anchorFrame), s.value};
            Music.delivery.tail++;
        }
    }
    Music.delivery.cond.notify_all();
}

void MarkRenderDone() {
    {
        std::lock_guard<std::mutex> lock(Music.delivery.mutex);
        Music.delivery.renderDone = true;
    }
    Music.delivery.cond.notify_all();
}

void DeliveryLoop() {
    std::unique_lock<std::mutex> lock(Music.delivery.mutex);
    for (;;) {
        Music.delivery.cond.wait(lock, [] { return Music.delivery.stopRequested || Music.delivery.head != Music.delivery.tail || Music.delivery.renderDone; });
        if (Music.delivery.stopRequested) return;
        if (Music.delivery.head == Music.delivery.tail) return;  // rendering is done and all was delivered
        PendingSync next = Music.delivery.queue[Music.delivery.head % QueueSize];
        if (Music.delivery.cond.wait_until(lock, AtNs(next.due), [] { return Music.delivery.stopRequested; })) return;
        lock.unlock();
        OnSync(0, 0, (uint32_t)next.value, 0);
        lock.lock();
        // Taken off the queue only once delivered: an empty queue means
        // every sync has had its effect (MusicPlayedOut relies on it).
        Music.delivery.head++;
    }
}

// SDL asks for the buffer that plays after the one it is playing now, so its
// first frame is heard about one device buffer from this moment.
void AudioCallback(void*, Uint8* stream, int len) {
    int64_t now = NowNs();
    int64_t first = Music.player.played;
    Music.output.callbackSyncs.clear();
    RenderMusicSyncs((int16_t*)stream, len / 4, Music.output.callbackSyncs);
    QueueSyncs(Music.output.callbackSyncs, first, now + FramesToNs(Music.output.deviceFrames));
    if (Music.finished.load()) MarkRenderDone();
}

// Without output: render 10 ms at a time against the monotonic clock; a
// frame is "heard" at the moment it is rendered.
void PacingLoop() {
    constexpr int Chunk = MusicSampleRate / 100;
    static int16_t scratch[Chunk * 2];
    std::vector<MusicSync> syncs;
    syncs.reserve(64);
    int64_t start = NowNs();
    while (!Music.finished.load()) {
        {
            std::unique_lock<std::mutex> lock(Music.delivery.mutex);
            if (Music.delivery.cond.wait_until(lock, AtNs(start + FramesToNs(Music.player.played)),
                                     [] { return Music.delivery.stopRequested; }))
                return;
        }
        syncs.clear();
        RenderMusicSyncs(scratch, Chunk, syncs);
        QueueSyncs(syncs, 0, start);
    }
    MarkRenderDone();
}


void SetProblem(const char* name, const char* why) {
    snprintf(Music.problem, sizeof(Music.problem), "%s cannot be played (%s)", name[0] ? name : "the music",
             why);
}

// Recorded, not printed: the caller decides what a module that cannot be
// played means (the demo cannot run without it) and reports it once.
void ReportBadModule(const char* name, const char* why) { SetProblem(name, why); }

int LoadModule(const MemFile& file) {
    StopMusic();
    if (file.size <= 0 || !file.data) {
        SetProblem(file.name, "missing or empty");
        return 0;
    }
    Music.player.bytes.assign(file.data, file.data + file.size);
    const char* why = nullptr;
    if (!ReadXMSyncs(Music.player.bytes.data(), file.size, Music.player.table, &why)) {
        ReportBadModule(file.name, why);
        Music.player.bytes.clear();
        return 0;
    }
    Music.player.ctx = xmp_create_context();
    if (!Music.player.ctx || xmp_load_module_from_memory(Music.player.ctx, Music.player.bytes.data(), file.size) != 0) {
        ReportBadModule(file.name, "damaged module");
        if (Music.player.ctx) xmp_free_context(Music.player.ctx);
        Music.player.ctx = nullptr;
        return 0;
    }
    if (xmp_start_player(Music.player.ctx, MusicSampleRate, 0) != 0) {
        ReportBadModule(file.name, "the player cannot start");
        xmp_release_module(Music.player.ctx);
        xmp_free_context(Music.player.ctx);
        Music.player.ctx = nullptr;
        return 0;
    }
    xmp_set_player(Music.player.ctx, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
    xmp_frame_info info;
    xmp_get_frame_info(Music.player.ctx, &info);
    Music.player.duration = info.total_time / 1000.0;
    Music.finished = 0;
    Music.loaded = 1;
    return 1;
}

}  // namespace

void OnSync(uint32_t, uint32_t, uint32_t data, uint32_t) {
    int value = (int)data;
    printf("SYNC!  %i\n", value);
    fflush(stdout);
    if (value == 0)
        CurrentPart.fetch_add(1);
    else
        SyncPart(CurrentPart.load(), value);
}

int RenderMusicSyncs(int16_t* out, int frames, std::vector<MusicSync>& syncs) {
    int done = 0;
    while (done < frames) {
        if (Music.player.tickLeft == 0) {
            if (!Music.player.ctx || Music.finished.load()) break;
            xmp_frame_info info;
            if (xmp_play_frame(Music.player.ctx) != 0) {
                Music.finished = 1;
                break;
            }
            xmp_get_frame_info(Music.player.ctx, &info);
            // The song came back to a row it had played: it has ended.
            if (info.loop_count > 0) {
                Music.finished = 1;
                break;
            }
            Music.player.tick = (const int16_t*)info.buffer;
            Music.player.tickLeft = info.buffer_size / 4;
            if (info.frame == 0) {
                if (const std::vector<uint8_t>* row = Music.player.table.Row(info.pattern, info.row))
                    for (uint8_t v : *row) syncs.push_back({Music.player.played, v});
            }
            continue;
        }
        int n = Music.player.tickLeft < frames - done ? Music.player.tickLeft : frames - done;
        memcpy(out + 2 * done, Music.player.tick, sizeof(int16_t) * 2 * (size_t)n);
        Music.player.tick += 2 * n;
        Music.player.tickLeft -= n;
        Music.player.played += n;
        done += n;
    }
    if (done < frames) memset(out + 2 * done, 0, sizeof(int16_t) * 2 * (size_t)(frames - done));
    return done;
}

int RenderMusic(int16_t* out, int frames) {
    std::vector<MusicSync> syncs;
    int n = RenderMusicSyncs(out, frames, syncs);
    for (const MusicSync& s : syncs) OnSync(0, 0, (uint32_t)s.value, 0);
    return n;
}

int InitMusicOffline(MemFile file) {
    int ok = LoadModule(file);
    Music.lockstep = 1;
    return ok;
}

int InitMusic(MemFile file, int sound) {
    if (file.size <= 0) {
        SetProblem(file.name, "missing or empty");
        return 0;
    }
    int ok = LoadModule(file);
    Music.file = file;
    Music.sound = sound;
    Music.lockstep = 0;
    return ok;
}

void StartMusic() {
    if (!Music.loaded || Music.lockstep || Music.delivery.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(Music.delivery.mutex);
        Music.delivery.head = Music.delivery.tail = 0;
        Music.delivery.renderDone = Music.delivery.stopRequested = false;
    }
    if (Music.sound) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            Music.output.audioInited = 1;
            SDL_AudioSpec want = {}, have = {};
            want.freq = MusicSampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 1024;
            want.callback = AudioCallback;
            Music.output.callbackSyncs.reserve(256);
            Music.output.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (Music.output.device) Music.output.deviceFrames = have.samples;
        }
        if (!Music.output.device) {
            printf("Music: no usable sound device (%s); playing without sound.\n", SDL_GetError());
            fflush(stdout);
        }
    }
    Music.delivery.thread = std::thread(DeliveryLoop);
    if (Music.output.device)
        SDL_PauseAudioDevice(Music.output.device, 0);
    else
        Music.output.pacingThread = std::thread(PacingLoop);
}

double MusicDurationSeconds() { return Music.loaded ? Music.player.duration : 0.0; }

int MusicFinished() { return Music.finished.load(); }

const char* MusicProblem() { return Music.problem; }

int MusicPlayedOut() {
    if (!Music.loaded || !Music.finished.load()) return 0;
    if (Music.lockstep) return 1;
    std::lock_guard<std::mutex> lock(Music.delivery.mutex);
    return Music.delivery.renderDone && Music.delivery.head == Music.delivery.tail;
}

void StopMusic() {
    if (Music.output.device) {
        SDL_CloseAudioDevice(Music.output.device);  // waits for a running callback
        Music.output.device = 0;
    }
    if (Music.output.audioInited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Music.output.audioInited = 0;
    }
    {
        std::lock_guard<std::mutex> lock(Music.delivery.mutex);
        Music.delivery.stopRequested = true;
    }
    Music.delivery.cond.notify_all();
    if (Music.output.pacingThread.joinable()) Music.output.pacingThread.join();
    if (Music.delivery.thread.joinable()) Music.delivery.thread.join();
    if (Music.player.ctx) {
        xmp_end_player(Music.player.ctx);
        xmp_release_module(Music.player.ctx);
        xmp_free_context(Music.player.ctx);
    }
    Music.player = MusicPlayer();
    Music.loaded = 0;
    Music.finished = 0;
}
