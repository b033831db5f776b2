// Music playback and sync events. libxmp plays the XM module from memory one
// tick at a time, so a sync fires on exactly the tick where the row carrying
// the sync command starts; SDL2 outputs it at 44100 Hz. Without sound (or
// without a usable device) a thread of ours paces the same rendering against
// the monotonic clock, with no output, so the sync events arrive at the same
// moments. In the browser there are no threads: SDL's audio callback and
// PumpMusic, called once per frame, do the same on the main thread.
#pragma once
#include <cstdint>
#include <vector>

#include "media/memfile.h"

constexpr int MusicSampleRate = 44100;

// Keeps the file (its data outlives playback) and loads the module. Returns
// 1 when the module was loaded, 0 for an empty file or a module that cannot
// be played; nothing is printed, MusicProblem says which file and why.
int InitMusic(MemFile file, int sound);
// Why the last InitMusic or InitMusicOffline failed: the file's name and
// the reason, e.g. "demo03b.xm cannot be played (missing or empty)".
const char* MusicProblem();
// Starts output and playback (nothing happens when InitMusic returned 0).
void StartMusic();
// The browser's main loop calls it before each frame: without sound it
// renders the music up to the clock, and it calls OnSync for every sync whose
// moment has come. On the desktop the threads do this and it does nothing.
void PumpMusic();
// How many times the output device has asked for samples so far.
int MusicAudioCallbacks();
// The sync callback: prints "SYNC!  %i\n" (flushed), then value 0 adds 1 to
// CurrentPart and any other value goes to SyncPart(CurrentPart, value).
// Only data is used.
void OnSync(uint32_t sync, uint32_t channel, uint32_t data, uint32_t user);

// Lock-step use on the calling thread, for offline rendering and tools.
// InitMusicOffline loads like InitMusic; StartMusic then starts no thread or
// device, the caller renders. The player works on its own copy of the bytes,
// so the caller may free the file afterwards.
int InitMusicOffline(MemFile file);
// Renders exactly sampleFrames stereo frames (interleaved int16, 44100 Hz)
// and calls OnSync for each sync whose tick starts inside that span, before
// returning. After the module's end the rest is silence. Returns the number
// of frames that carried music (less than sampleFrames once the song ended).
int RenderMusic(int16_t* stereoOut, int sampleFrames);

// A sync as the renderer met it: frame is its first sample, counted from the
// module's start.
struct MusicSync {
    int64_t frame;
    int value;
};
// As RenderMusic, but appends the syncs to syncs instead of calling OnSync.
int RenderMusicSyncs(int16_t* stereoOut, int sampleFrames, std::vector<MusicSync>& syncs);

// The module's length as libxmp estimates it when loading (0 without music).
double MusicDurationSeconds();
// 1 once the song has played to its end.
int MusicFinished();
// 1 once the song has played to its end and every one of its sync events has
// been delivered (in lock-step use, as soon as it has ended): no sync event
// can come any more.
int MusicPlayedOut();
// Live playback held and taken up again (a development pause, a seek):
// PauseMusic stops the output, delivering at once the syncs already
// rendered (none is lost), and the player keeps its place; ResumeMusic
// starts the output from there. RewindMusic stops the output and loads the
// demo's module afresh at its start (a seek renders it from there without
// output, RenderMusicSyncs, then resumes); 0 when it cannot be loaded.
void PauseMusic();
void ResumeMusic();
int RewindMusic();

// Stops the threads and the device and forgets the module, so that another
// can be loaded (tests and tools; the demo itself never stops its music).
void StopMusic();
