// The generated soundtrack as the demo's parts need it, played through our
// renderer; and the reference modules of the corpus played to their end.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "driver/music.h"
#include "driver/xm_sync.h"
#include "media/datapack.h"
#include "parts/mirror.h"
#include "parts/textscene.h"
#include "tests/music_test_xm.h"

namespace {

MemFile ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        fclose(f);
    }
    return TestMemFile(bytes, path.substr(path.rfind('/') + 1).c_str());
}

// Level of one block of kBlockFrames sample frames (both channels).
constexpr int kBlockFrames = MusicSampleRate / 20;
struct Block {
    int peak = 0;            // largest magnitude
    double squares = 0;      // sum of the squared samples
};

struct Played {
    std::vector<MusicSync> syncs;
    int64_t frames = 0;
    int peak = 0;
    double estimate = 0;        // MusicDurationSeconds() once loaded
    std::vector<Block> blocks;  // the level, block by block from the start
};

Played PlayWhole(MemFile file, int64_t maxFrames) {
    Played p;
    if (!InitMusicOffline(file)) return p;
    p.estimate = MusicDurationSeconds();
    std::vector<int16_t> buf(2 * 4096);
    while (p.frames < maxFrames) {
        int n = RenderMusicSyncs(buf.data(), 4096, p.syncs);
        for (int i = 0; i < 2 * n; i++) {
            int a = buf[i] < 0 ? -buf[i] : buf[i];
            if (a > p.peak) p.peak = a;
            size_t b = (size_t)((p.frames + i / 2) / kBlockFrames);
            if (b >= p.blocks.size()) p.blocks.resize(b + 1);
            if (a > p.blocks[b].peak) p.blocks[b].peak = a;
            p.blocks[b].squares += (double)a * a;
        }
        p.frames += n;
        if (n < 4096) break;
    }
    StopMusic();
    return p;
}

// Level in dB below full scale over the blocks that start in [from, to)
// seconds: the RMS, or the peak.
double RmsDb(const Played& p, double from, double to) {
    double squares = 0;
    int64_t samples = 0;
    for (size_t b = 0; b < p.blocks.size(); b++) {
        double t = (double)b * kBlockFrames / MusicSampleRate;
        if (t < from || t >= to) continue;
        squares += p.blocks[b].squares;
        samples += 2 * kBlockFrames;
    }
    if (samples == 0 || squares == 0) return -200.0;
    return 20.0 * std::log10(std::sqrt(squares / samples) / 32768.0);
}
double PeakDb(const Played& p, double from, double to) {
    int peak = 0;
    for (size_t b = 0; b < p.blocks.size(); b++) {
        double t = (double)b * kBlockFrames / MusicSampleRate;
        if (t >= from && t < to && p.blocks[b].peak > peak) peak = p.blocks[b].peak;
    }
    return peak == 0 ? -200.0 : 20.0 * std::log10(peak / 32768.0);
}

class Soundtrack : public testing::Test {
protected:
    static void SetUpTestSuite() {
        DataPack pack;
        if (!pack.Open(VORMARK_BUILD_DIR "/data.pak")) return;
        MemFile file = pack.Load("demo03b.xm");
        if (file.size == 0) return;
        bytes = new std::vector<uint8_t>(file.data, file.data + file.size);
        played = new Played(PlayWhole(file, (int64_t)300 * MusicSampleRate));
        FreeMemFile(file);
    }
    static void TearDownTestSuite() {
        delete bytes;
        delete played;
        bytes = nullptr;
        played = nullptr;
    }
    void SetUp() override { ASSERT_NE(played, nullptr) << "data.pak with demo03b.xm was not generated"; }

    static double Seconds(int64_t frame) { return (double)frame / MusicSampleRate; }
    // Start times of the parts: the value-0 events.
    static std::vector<double> PartStarts() {
        std::vector<double> t;
        for (const MusicSync& s : played->syncs)
            if (s.value == 0) t.push_back(Seconds(s.frame));
        return t;
    }
    // Triggers (non-zero values) inside part n (1..9).
    static std::vector<MusicSync> Triggers(int n) {
        std::vector<double> starts = PartStarts();
        std::vector<MusicSync> out;
        for (const MusicSync& s : played->syncs) {
            double t = Seconds(s.frame);
            if (s.value != 0 && t >= starts[n - 1] && t < starts[n]) out.push_back(s);
        }
        return out;
    }

    static std::vector<uint8_t>* bytes;
    static Played* played;
};
std::vector<uint8_t>* Soundtrack::bytes = nullptr;
Played* Soundtrack::played = nullptr;

TEST_F(Soundtrack, TenPartEventsAndALengthOfTwoAndAHalfToFourMinutes) {
    EXPECT_EQ(PartStarts().size(), 10u);
    double length = Seconds(played->frames);
    EXPECT_GE(length, 150.0);
    EXPECT_LE(length, 240.0);
    EXPECT_NEAR(played->estimate, length, 0.05);
    // Nothing before the first part and nothing after the show's end.
    std::vector<double> starts = PartStarts();
    ASSERT_FALSE(starts.empty());
    for (const MusicSync& s : played->syncs) {
        EXPECT_GE(Seconds(s.frame), starts.front());
        EXPECT_LE(Seconds(s.frame), starts.back());
    }
}

TEST_F(Soundtrack, PartsAreLongEnoughForTheirPictures) {
    std::vector<double> t = PartStarts();
    ASSERT_EQ(t.size(), 10u);
    // Part 5 fades in over its first 4 s; part 6's credits rise through two
    // Screen heights at 7 s each; part 7 fades out over the second after
    // kTextFadeStart and rests on black for a moment; part 8 flickers out
    // from kFlickerStart for more than a second.
    const double minimum[10] = {0, 8, 8, 8, 8, 8, 14, kTextFadeStart + 1.5, kFlickerStart + 1.2, 8};
    for (int n = 1; n <= 9; n++) {
        double len = t[n] - t[n - 1];
        EXPECT_GE(len, minimum[n]) << "part " << n;
        if (n != 7 && n != 8) {
            EXPECT_LE(len, 20.0) << "part " << n;
        }
    }
}

TEST_F(Soundtrack, TriggersPerPart) {
    ASSERT_EQ(PartStarts().size(), 10u);
    // Part: expected value (0 = none at all), fewest triggers.
    const int value[10] = {0, 1, 1, 1, 0, 2, 1, 0, 1, 1};
    for (int n = 1; n <= 9; n++) {
        std::vector<MusicSync> tr = Triggers(n);
        if (value[n] == 0) {
            EXPECT_TRUE(tr.empty()) << "part " << n;
            continue;
        }
        EXPECT_GE(tr.size(), 6u) << "part " << n;
        for (const MusicSync& s : tr) EXPECT_EQ(s.value, value[n]) << "part " << n;
    }
    // Parts 1 and 9 show only the flashes: a steady rhythm.
    for (int n : {1, 9}) {
        std::vector<MusicSync> tr = Triggers(n);
        ASSERT_GE(tr.size(), 3u);
        int64_t step = tr[1].frame - tr[0].frame;
        for (size_t i = 2; i < tr.size(); i++)
            EXPECT_NEAR((double)(tr[i].frame - tr[i - 1].frame), (double)step, 1.0) << "part " << n;
    }
}

// The show opens on the first part within four seconds of the music (the
// pad may still be swelling) and shows its first flash within a second more.
TEST_F(Soundtrack, TheFirstPartStartsWithinFourSecondsOfTheMusic) {
    std::vector<double> starts = PartStarts();
    ASSERT_EQ(starts.size(), 10u);
    EXPECT_LE(starts[0], 4.0);
    std::vector<MusicSync> flashes = Triggers(1);
    ASSERT_FALSE(flashes.empty());
    EXPECT_LE(Seconds(flashes[0].frame) - starts[0], 1.0);
    // The pad is already audible in the first two seconds.
    EXPECT_GT(RmsDb(*played, 0.0, 2.0), -50.0);
}

// The tenth value-0 event ends the show: it comes as the music's last sound
// dies away, within a second of the module's end, so neither the demo nor a
// capture cuts the music short.
TEST_F(Soundtrack, TheShowEndsWithTheMusicsLastSound) {
    std::vector<double> starts = PartStarts();
    ASSERT_EQ(starts.size(), 10u);
    double end = Seconds(played->frames), last = starts.back();
    EXPECT_LE(end - last, 1.0);
    EXPECT_GE(end - last, 0.0);
    // What is left after it is below -60 dBFS: nothing a listener misses.
    EXPECT_LT(PeakDb(*played, last, end), -60.0);
    // The music has died away in its last half second, so ending there cuts
    // no sound short; but it was still fading out just before, so the show
    // does not sit in silence either.
    EXPECT_LT(RmsDb(*played, last - 0.5, last), -45.0);
    EXPECT_GT(RmsDb(*played, last - 2.0, last - 1.0), -55.0);
    // The last hit rings in the last seconds of the show.
    EXPECT_GT(PeakDb(*played, last - 6.0, last), -12.0);
}

// Inside the show, from the first part change to the last flash (on the
// last echo of the last hit, after which the music fades out), no second of
// the music is close to silent.
TEST_F(Soundtrack, NoSilentStretchInsideTheShow) {
    std::vector<double> starts = PartStarts();
    ASSERT_EQ(starts.size(), 10u);
    std::vector<MusicSync> flashes = Triggers(9);
    ASSERT_FALSE(flashes.empty());
    double lastFlash = Seconds(flashes.back().frame);
    EXPECT_GE(lastFlash, starts.back() - 3.0);  // the fade after it is short
    for (double t = starts.front(); t + 1.0 <= lastFlash; t += 0.5)
        EXPECT_GT(RmsDb(*played, t, t + 1.0), -40.0) << "at " << t << " s";
}

// Part 6's blob bulges and its radial blur streaks on each trigger, both
// relaxing over the second after it. Triggers at least that far apart let
// the viewer see the bulge, the relaxing and the next kick; none more than a
// bar (1.92 s) apart keep the part pulsing with the drop.
TEST_F(Soundtrack, PartSixLetsTheBlobRelaxBetweenKicks) {
    const double relaxSeconds = 1.0;
    const double bar = 16 * 0.12;
    std::vector<double> starts = PartStarts();
    ASSERT_EQ(starts.size(), 10u);
    std::vector<MusicSync> tr = Triggers(6);
    ASSERT_GE(tr.size(), 6u);
    EXPECT_LE(Seconds(tr[0].frame) - starts[5], bar);
    for (size_t i = 1; i < tr.size(); i++) {
        double gap = Seconds(tr[i].frame - tr[i - 1].frame);
        EXPECT_GE(gap, relaxSeconds) << "trigger " << i;
        EXPECT_LE(gap, bar + 1e-6) << "trigger " << i;
    }
}

TEST_F(Soundtrack, NeverClipsAndIsNotSilent) {
    EXPECT_LT(played->peak, 29204);  // below -1 dBFS
    EXPECT_GT(played->peak, 8192);   // and not a whisper either
}

TEST_F(Soundtrack, PlayerMeetsTheSyncsInTheOrderTheReaderWalksThem) {
    std::vector<uint8_t> copy = *bytes;
    XMSyncTable table;
    ASSERT_EQ(ReadXMSyncs(copy.data(), (int)copy.size(), table, nullptr), 1);
    ASSERT_EQ(table.played.size(), played->syncs.size());
    for (size_t i = 0; i < table.played.size(); i++) EXPECT_EQ(table.played[i].value, played->syncs[i].value) << i;
}

TEST(MusicCorpus, ReferenceModulesPlayToTheirEnd) {
    std::string dir = VORMARK_CORPUS_DIR "/xm";
    DIR* d = opendir(dir.c_str());
    if (!d) GTEST_SKIP() << "no corpus at " << dir;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 3 && n.compare(n.size() - 3, 3, ".xm") == 0) names.push_back(n);
    }
    closedir(d);
    ASSERT_FALSE(names.empty());
    for (const std::string& n : names) {
        MemFile file = ReadFile(dir + "/" + n);
        ASSERT_GT(file.size, 0) << n;
        std::vector<uint8_t> copy(file.data, file.data + file.size);
        XMSyncTable table;
        ASSERT_EQ(ReadXMSyncs(copy.data(), (int)copy.size(), table, nullptr), 1) << n;
        const int64_t cap = (int64_t)30 * 60 * MusicSampleRate;
        Played p = PlayWhole(file, cap);
        EXPECT_GT(p.frames, 0) << n;
        EXPECT_LT(p.frames, cap) << n << " did not end";
        EXPECT_EQ(p.syncs.size(), table.played.size()) << n;
        FreeMemFile(file);
    }
}

}  // namespace
