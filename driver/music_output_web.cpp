// Live output in the browser, where the program has one thread. SDL's audio
// callback (run by the page's audio processing, between frames) renders into
// the device and queues each sync with the moment it is heard; PumpMusic,
// called by the main loop before each frame, calls OnSync for the syncs whose
// moment has come. Without sound PumpMusic also renders the music up to the
// clock, 10 ms at a time, as the desktop's pacing thread does.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "driver/music_output.h"

namespace {

// A browser runs the audio callback on the thread that also draws the
// frames: a longer buffer than the desktop's rides out a slow frame.
constexpr int DeviceFrames = 2048;
// A context that has not asked for samples this long after the start was not
// allowed to play (no click on the page): the music goes on silently.
constexpr int64_t DeviceStartLimitNs = 1500000000;
constexpr int SilentChunk = MusicSampleRate / 100;

// Everything the live output keeps, in one place.
struct MusicOutputState {
    int running = 0;               // 1 from StartMusicOutput to StopMusicOutput
    int audioInited = 0;           // SDL's audio subsystem is initialised by us
    SDL_AudioDeviceID device = 0;  // the open output device, or 0 (silent)
    int deviceFrames = 0;          // frames per device buffer
    int64_t startNs = 0;           // when output started
    int64_t silentStartNs = 0;     // silent: the moment the module's first frame is heard
    std::vector<MusicSync> syncs;  // one render's syncs (scratch)
    int16_t silentScratch[SilentChunk * 2];   // silent rendering's samples, thrown away
    PendingSync queue[PendingSyncQueueSize];  // syncs waiting for their moment
    int head = 0, tail = 0;        // next to deliver, next free slot
    int callbacks = 0;             // audio callbacks run since the program started
    int callbacksAtStart = 0;      // callbacks when output started
};
MusicOutputState Output;

// Queues syncs whose frame anchorFrame is heard at anchorNs. A full queue
// (the page was hidden for minutes) hands its oldest sync over at once, so
// that none is lost.
void QueueSyncs(const std::vector<MusicSync>& syncs, int64_t anchorFrame, int64_t anchorNs) {
    for (const MusicSync& s : syncs) {
        if (Output.tail - Output.head >= PendingSyncQueueSize) {
            PendingSync oldest = Output.queue[Output.head % PendingSyncQueueSize];
            Output.head++;
            OnSync(0, 0, (uint32_t)oldest.value, 0);
        }
        Output.queue[Output.tail % PendingSyncQueueSize] = {anchorNs + MusicFramesToNs(s.frame - anchorFrame), s.value};
        Output.tail++;
    }
}

void DeliverDueSyncs(int64_t now) {
    while (Output.head != Output.tail && Output.queue[Output.head % PendingSyncQueueSize].due <= now) {
        PendingSync next = Output.queue[Output.head % PendingSyncQueueSize];
        Output.head++;
        OnSync(0, 0, (uint32_t)next.value, 0);
    }
}

// SDL asks for the buffer that plays after the one it is playing now, so its
// first frame is heard about one device buffer from this moment.
void AudioCallback(void*, Uint8* stream, int len) {
    Output.callbacks++;
    int64_t now = MusicNowNs();
    int64_t first = MusicFramesPlayed();
    Output.syncs.clear();
    RenderMusicSyncs((int16_t*)stream, len / 4, Output.syncs);
    QueueSyncs(Output.syncs, first, now + MusicFramesToNs(Output.deviceFrames));
}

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

}  // namespace

void StartMusicOutput(int sound) {
    if (Output.running) return;
    Output.head = Output.tail = 0;
    Output.syncs.reserve(256);
    if (sound) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            Output.audioInited = 1;
            SDL_AudioSpec want = {}, have = {};
            want.freq = MusicSampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = DeviceFrames;
            want.callback = AudioCallback;
            Output.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (Output.device) Output.deviceFrames = have.samples;
        }
        if (!Output.device) {
            printf("Music: no usable sound device (%s); playing without sound.\n", SDL_GetError());
            fflush(stdout);
        }
    }
    Output.running = 1;
    Output.callbacksAtStart = Output.callbacks;
    Output.startNs = Output.silentStartNs = MusicNowNs();
    if (Output.device) SDL_PauseAudioDevice(Output.device, 0);
}

void StopMusicOutput() {
    CloseDevice();
    Output.running = 0;
    Output.head = Output.tail = 0;
}

void PumpMusic() {
    if (!Output.running) return;
    int64_t now = MusicNowNs();
    if (Output.device && Output.callbacks == Output.callbacksAtStart && now - Output.startNs > DeviceStartLimitNs) {
        printf("Music: the browser did not start the sound; playing without sound.\n");
        fflush(stdout);
        CloseDevice();
        Output.silentStartNs = now - MusicFramesToNs(MusicFramesPlayed());
    }
    if (!Output.device) {
        while (!MusicFinished() && Output.silentStartNs + MusicFramesToNs(MusicFramesPlayed()) <= now) {
            Output.syncs.clear();
            RenderMusicSyncs(Output.silentScratch, SilentChunk, Output.syncs);
            QueueSyncs(Output.syncs, 0, Output.silentStartNs);
            DeliverDueSyncs(now);
        }
    }
    DeliverDueSyncs(now);
}

// Everything runs on the main thread here: a sync is delivered the moment it
// leaves the queue.
int MusicOutputPlayedOut() { return MusicFinished() && Output.head == Output.tail; }

int MusicAudioCallbacks() { return Output.callbacks; }
