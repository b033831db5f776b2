// Between the player (music.cpp) and the live output that plays it in real
// time (music_output.cpp: one sync queue, device and audio callback, with a
// threaded backend on the desktop and a main-thread one in the browser, where
// PumpMusic is called once per frame).
#pragma once
#include <chrono>
#include <cstdint>

#include "driver/music.h"

// Starts output for the loaded module: the default device when sound is 1
// and one can be opened, else silent rendering against the clock. Does
// nothing while output runs.
void StartMusicOutput(int sound);
// Stops the output and every thread of it; the module stays loaded. With
// deliverQueued the syncs already rendered but not yet heard are delivered
// at once on the calling thread (a pause loses none), else dropped.
void StopMusicOutput(int deliverQueued = 0);

// 1 once the output has rendered the song's end and every sync it queued
// has been delivered (MusicPlayedOut).
int MusicOutputPlayedOut();

// Sample frames the player has rendered since the module's start.
int64_t MusicFramesPlayed();

inline int64_t MusicNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline int64_t MusicFramesToNs(int64_t frames) { return frames * 1000000000 / MusicSampleRate; }

// A sync waiting for the moment its audio is heard.
struct PendingSync {
    int64_t due;  // steady clock, nanoseconds
    int value;
};
// At most a device buffer's syncs wait at once; the queue is far larger.
constexpr int PendingSyncQueueSize = 1024;
