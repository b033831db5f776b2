// Music rendering cost: one second of the soundtrack (44100 stereo frames
// from libxmp, tick by tick, with the sync lookup) next to a memcpy of the
// same 176400 bytes. Run from the build directory, where data.pak lives.
#include <vector>

#include "bench/against_memcpy.h"
#include "driver/music.h"
#include "media/datapack.h"

static void BM_RenderMusicOneSecond(benchmark::State& state) {
    DataPack pack;
    pack.Open("data.pak");
    MemFile file = pack.Load("demo03b.xm");
    if (file.size == 0 || !InitMusicOffline(file)) {
        state.SkipWithError("demo03b.xm not found (run from the build directory)");
        return;
    }
    std::vector<int16_t> out(2 * MusicSampleRate);
    std::vector<MusicSync> syncs;
    syncs.reserve(1024);
    auto restartAtEnd = [&] {
        syncs.clear();
        if (MusicFinished()) InitMusicOffline(file);
    };
    RunAgainstMemcpy(state, out.size() * sizeof(int16_t), restartAtEnd,
                     [&] { RenderMusicSyncs(out.data(), MusicSampleRate, syncs); });
    StopMusic();
    FreeMemFile(file);
}
BENCHMARK(BM_RenderMusicOneSecond)->UseManualTime()->Unit(benchmark::kMicrosecond);
