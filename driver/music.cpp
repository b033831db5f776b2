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
    xmp_context ctx = nullptr;
    XMSyncTable table;
    std::vector<uint8_t> bytes;   // the module with its sync commands cleared
    const int16_t* tick = nullptr;  // samples of the tick being output
    int tickLeft = 0;               // frames of it not yet output
    int64_t played = 0;             // frames output so far
    double duration = 0;
};

MusicPlayer Player;
MemFile MusicFile;  // kept: its data outlives playback
std::atomic<int> Finished{0};
int Loaded = 0;
int Sound = 0;
int Lockstep = 0;     // loaded for RenderMusic: StartMusic starts nothing
int AudioInited = 0;  // SDL's audio subsystem is initialised by us

// Real-time delivery: the renderer queues each sync with the moment its
// audio is heard; the delivery thread calls OnSync at that moment.
struct PendingSync {
    int64_t due;  // steady clock, nanoseconds
    int value;
};
constexpr int QueueSize = 1024;
std::mutex QueueMutex;
std::condition_variable QueueCond;
PendingSync Queue[QueueSize];
int QueueHead = 0, QueueTail = 0;  // guarded by QueueMutex
bool RenderDone = false;           // guarded by QueueMutex
bool StopRequested = false;        // guarded by QueueMutex
std::thread DeliveryThread, PacingThread;
SDL_AudioDeviceID Device = 0;
int DeviceFrames = 0;
std::vector<MusicSync> CallbackSyncs;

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
        std::lock_guard<std::mutex> lock(QueueMutex);
        for (const MusicSync& s : syncs) {
            if (QueueTail - QueueHead >= QueueSize) break;  // cannot happen: at most a buffer ahead
            Queue[QueueTail % QueueSize] = {anchorNs + FramesToNs(s.frame - anchorFrame), s.value};
            QueueTail++;
        }
    }
    QueueCond.notify_all();
}

void MarkRenderDone() {
    {
        std::lock_guard<std::mutex> lock(QueueMutex);
        RenderDone = true;
    }
    QueueCond.notify_all();
}

void DeliveryLoop() {
    std::unique_lock<std::mutex> lock(QueueMutex);
    for (;;) {
        QueueCond.wait(lock, [] { return StopRequested || QueueHead != QueueTail || RenderDone; });
        if (StopRequested) return;
        if (QueueHead == QueueTail) return;  // rendering is done and all was delivered
        PendingSync next = Queue[QueueHead % QueueSize];
        if (QueueCond.wait_until(lock, AtNs(next.due), [] { return StopRequested; })) return;
        lock.unlock();
        OnSync(0, 0, (uint32_t)next.value, 0);
        lock.lock();
        // Taken off the queue only once delivered: an empty queue means
        // every sync has had its effect (MusicPlayedOut relies on it).
        QueueHead++;
    }
}

// SDL asks for the buffer that plays after the one it is playing now, so its
// first frame is heard about one device buffer from this moment.
void AudioCallback(void*, Uint8* stream, int len) {
    int64_t now = NowNs();
    int64_t first = Player.played;
    CallbackSyncs.clear();
    RenderMusicSyncs((int16_t*)stream, len / 4, CallbackSyncs);
    QueueSyncs(CallbackSyncs, first, now + FramesToNs(DeviceFrames));
    if (Finished.load()) MarkRenderDone();
}

// Without output: render 10 ms at a time against the monotonic clock; a
// frame is "heard" at the moment it is rendered.
void PacingLoop() {
    constexpr int Chunk = MusicSampleRate / 100;
    static int16_t scratch[Chunk * 2];
    std::vector<MusicSync> syncs;
    syncs.reserve(64);
    int64_t start = NowNs();
    while (!Finished.load()) {
        {
            std::unique_lock<std::mutex> lock(QueueMutex);
            if (QueueCond.wait_until(lock, AtNs(start + FramesToNs(Player.played)),
                                     [] { return StopRequested; }))
                return;
        }
        syncs.clear();
        RenderMusicSyncs(scratch, Chunk, syncs);
        QueueSyncs(syncs, 0, start);
    }
    MarkRenderDone();
}

char Problem[200] = "no music has been loaded";  // why the last load failed

void SetProblem(const char* name, const char* why) {
    snprintf(Problem, sizeof(Problem), "%s cannot be played (%s)", name[0] ? name : "the music",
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
    Player.bytes.assign(file.data, file.data + file.size);
    const char* why = nullptr;
    if (!ReadXMSyncs(Player.bytes.data(), file.size, Player.table, &why)) {
        ReportBadModule(file.name, why);
        Player.bytes.clear();
        return 0;
    }
    Player.ctx = xmp_create_context();
    if (!Player.ctx || xmp_load_module_from_memory(Player.ctx, Player.bytes.data(), file.size) != 0) {
        ReportBadModule(file.name, "damaged module");
        if (Player.ctx) xmp_free_context(Player.ctx);
        Player.ctx = nullptr;
        return 0;
    }
    if (xmp_start_player(Player.ctx, MusicSampleRate, 0) != 0) {
        ReportBadModule(file.name, "the player cannot start");
        xmp_release_module(Player.ctx);
        xmp_free_context(Player.ctx);
        Player.ctx = nullptr;
        return 0;
    }
    xmp_set_player(Player.ctx, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
    xmp_frame_info info;
    xmp_get_frame_info(Player.ctx, &info);
    Player.duration = info.total_time / 1000.0;
    Finished = 0;
    Loaded = 1;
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
        if (Player.tickLeft == 0) {
            if (!Player.ctx || Finished.load()) break;
            xmp_frame_info info;
            if (xmp_play_frame(Player.ctx) != 0) {
                Finished = 1;
                break;
            }
            xmp_get_frame_info(Player.ctx, &info);
            // The song came back to a row it had played: it has ended.
            if (info.loop_count > 0) {
                Finished = 1;
                break;
            }
            Player.tick = (const int16_t*)info.buffer;
            Player.tickLeft = info.buffer_size / 4;
            if (info.frame == 0) {
                if (const std::vector<uint8_t>* row = Player.table.Row(info.pattern, info.row))
                    for (uint8_t v : *row) syncs.push_back({Player.played, v});
            }
            continue;
        }
        int n = Player.tickLeft < frames - done ? Player.tickLeft : frames - done;
        memcpy(out + 2 * done, Player.tick, sizeof(int16_t) * 2 * (size_t)n);
        Player.tick += 2 * n;
        Player.tickLeft -= n;
        Player.played += n;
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
    Lockstep = 1;
    return ok;
}

int InitMusic(MemFile file, int sound) {
    if (file.size <= 0) {
        SetProblem(file.name, "missing or empty");
        return 0;
    }
    int ok = LoadModule(file);
    MusicFile = file;
    Sound = sound;
    Lockstep = 0;
    return ok;
}

void StartMusic() {
    if (!Loaded || Lockstep || DeliveryThread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(QueueMutex);
        QueueHead = QueueTail = 0;
        RenderDone = StopRequested = false;
    }
    if (Sound) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            AudioInited = 1;
            SDL_AudioSpec want = {}, have = {};
            want.freq = MusicSampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 1024;
            want.callback = AudioCallback;
            CallbackSyncs.reserve(256);
            Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (Device) DeviceFrames = have.samples;
        }
        if (!Device) {
            printf("Music: no usable sound device (%s); playing without sound.\n", SDL_GetError());
            fflush(stdout);
        }
    }
    DeliveryThread = std::thread(DeliveryLoop);
    if (Device)
        SDL_PauseAudioDevice(Device, 0);
    else
        PacingThread = std::thread(PacingLoop);
}

double MusicDurationSeconds() { return Loaded ? Player.duration : 0.0; }

int MusicFinished() { return Finished.load(); }

const char* MusicProblem() { return Problem; }

int MusicPlayedOut() {
    if (!Loaded || !Finished.load()) return 0;
    if (Lockstep) return 1;
    std::lock_guard<std::mutex> lock(QueueMutex);
    return RenderDone && QueueHead == QueueTail;
}

void StopMusic() {
    if (Device) {
        SDL_CloseAudioDevice(Device);  // waits for a running callback
        Device = 0;
    }
    if (AudioInited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioInited = 0;
    }
    {
        std::lock_guard<std::mutex> lock(QueueMutex);
        StopRequested = true;
    }
    QueueCond.notify_all();
    if (PacingThread.joinable()) PacingThread.join();
    if (DeliveryThread.joinable()) DeliveryThread.join();
    if (Player.ctx) {
        xmp_end_player(Player.ctx);
        xmp_release_module(Player.ctx);
        xmp_free_context(Player.ctx);
    }
    Player = MusicPlayer();
    Loaded = 0;
    Finished = 0;
}
