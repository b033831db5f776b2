#include "driver/music.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>  // before xmp.h, which includes it inside extern "C"
#endif
#include <xmp.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "driver/demo.h"
#include "driver/music_output.h"
#include "driver/xm_sync.h"

namespace {

// The renderer core, shared by the live output (the SDL callback, or silent
// rendering against the clock) and lock-step callers. Only one thread renders
// at a time.
struct MusicPlayer {
    xmp_context ctx = nullptr;      // libxmp's player, or null without a module
    XMSyncTable table;              // the sync values of every pattern row
    std::vector<uint8_t> bytes;     // the module with its sync commands cleared
    const int16_t* tick = nullptr;  // samples of the tick being output
    int tickLeft = 0;               // frames of it not yet output
    double duration = 0;            // the module's length as libxmp estimates it
};

// Everything the player keeps, in one place; the live output keeps its own
// (music_output.cpp).
struct MusicState {
    MusicPlayer player;           // the module and the renderer's position
    MemFile file;                 // the demo's module file: its data outlives playback
    std::atomic<int> finished{0}; // 1 once the song has played to its end
    std::atomic<int64_t> played{0}; // frames output so far: written by the thread that renders
                                    // the music, read by any (the seek's and readout's clock)
    int loaded = 0;               // 1 while a module is loaded
    int sound = 0;                // 1: output on the default device was asked for
    int lockstep = 0;             // loaded for RenderMusic: StartMusic starts nothing
    char problem[200] = "no music has been loaded";  // why the last load failed
};
MusicState Music;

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
        SetProblem(file.name, FileFaultText(file.fault));
        return 0;
    }
    Music.player.bytes.assign(file.data, file.data + file.size);
    const char* why = nullptr;
    if (!ReadXMSyncs(Music.player.bytes.data(), file.size, Music.player.table, &why)) {
        ReportBadModule(file.name, why);
        Music.player.bytes.clear();
        return 0;
    }
    // A module cut short plays without what is missing (samples, or whole
    // instruments), said once, naming the file and how much is gone; when
    // the player cannot load what is left, that is the reason it cannot be
    // played.
    char cut[120] = "";
    if (Music.player.table.missingBytes > 0)
        snprintf(cut, sizeof(cut), "cut short: %s%lld bytes are missing (the file has %d)",
                 Music.player.table.missingExact ? "" : "at least ",
                 (long long)Music.player.table.missingBytes, file.size);
    Music.player.ctx = xmp_create_context();
    if (!Music.player.ctx || xmp_load_module_from_memory(Music.player.ctx, Music.player.bytes.data(), file.size) != 0) {
        ReportBadModule(file.name, cut[0] ? cut : "damaged module");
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
    if (cut[0]) {
        fprintf(stderr, "Vormark: %s is %s; it plays without them\n",
                file.name[0] ? file.name : "the music", cut);
        fflush(stderr);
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
                    for (uint8_t v : *row) syncs.push_back({Music.played.load(std::memory_order_relaxed), v});
            }
            continue;
        }
        int n = Music.player.tickLeft < frames - done ? Music.player.tickLeft : frames - done;
        memcpy(out + 2 * done, Music.player.tick, sizeof(int16_t) * 2 * (size_t)n);
        Music.player.tick += 2 * n;
        Music.player.tickLeft -= n;
        Music.played.store(Music.played.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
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
        SetProblem(file.name, FileFaultText(file.fault));
        return 0;
    }
    int ok = LoadModule(file);
    Music.file = file;
    Music.sound = sound;
    Music.lockstep = 0;
    return ok;
}

void StartMusic() {
    if (!Music.loaded || Music.lockstep) return;
    StartMusicOutput(Music.sound);
}

int64_t MusicFramesPlayed() { return Music.played.load(std::memory_order_relaxed); }

double MusicDurationSeconds() { return Music.loaded ? Music.player.duration : 0.0; }

int MusicFinished() { return Music.finished.load(); }

const char* MusicProblem() { return Music.problem; }

int MusicPlayedOut() {
    if (!Music.loaded || !Music.finished.load()) return 0;
    if (Music.lockstep) return 1;
    return MusicOutputPlayedOut();
}

void PauseMusic() {
    if (Music.loaded && !Music.lockstep) StopMusicOutput(1);
}

void ResumeMusic() {
    if (Music.loaded && !Music.lockstep) StartMusicOutput(Music.sound);
}

int RewindMusic() {
    return LoadModule(Music.file);
}

void StopMusic() {
    StopMusicOutput();
    if (Music.player.ctx) {
        xmp_end_player(Music.player.ctx);
        xmp_release_module(Music.player.ctx);
        xmp_free_context(Music.player.ctx);
    }
    Music.player = MusicPlayer();
    Music.played = 0;
    Music.loaded = 0;
    Music.finished = 0;
}
