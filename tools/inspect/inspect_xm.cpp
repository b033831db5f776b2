// XM modules: plays the module through the demo's own renderer (as fast as
// it can, no output) and prints its length, every sync event with its time
// and the length of each part that the value-0 events mark out.
#include <cstdio>
#include <vector>

#include "driver/music.h"
#include "tools/inspect/inspect.h"

int InspectXM(const char* path) {
    MemFile file = ReadWholeFile(path);
    if (file.size == 0) {
        printf("  error: cannot read %s\n", path);
        return 1;
    }
    if (!InitMusicOffline(file)) {
        FreeMemFile(file);
        return 1;
    }
    std::vector<MusicSync> syncs;
    std::vector<int16_t> buffer(2 * 4096);
    int64_t frames = 0;
    for (;;) {
        int n = RenderMusicSyncs(buffer.data(), 4096, syncs);
        frames += n;
        if (n < 4096) break;
    }
    StopMusic();
    FreeMemFile(file);

    printf("  duration %.3f\n", (double)frames / MusicSampleRate);
    std::vector<double> partStarts;
    for (const MusicSync& s : syncs) {
        double t = (double)s.frame / MusicSampleRate;
        printf("  sync %.3f %d\n", t, s.value);
        if (s.value == 0) partStarts.push_back(t);
    }
    for (size_t i = 0; i + 1 < partStarts.size(); i++) {
        int triggers = 0;
        for (const MusicSync& s : syncs) {
            double t = (double)s.frame / MusicSampleRate;
            if (s.value != 0 && t >= partStarts[i] && t < partStarts[i + 1]) triggers++;
        }
        printf("  part %d %.3f s, %d triggers\n", (int)i + 1, partStarts[i + 1] - partStarts[i], triggers);
    }
    if (!partStarts.empty())
        printf("  after the last value-0 event %.3f s\n", (double)frames / MusicSampleRate - partStarts.back());
    return 0;
}
