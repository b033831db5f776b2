// The generated soundtrack as the demo's parts need it, played through our
// renderer; and the reference modules of the corpus played to their end.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <string>

#include "driver/music.h"
#include "driver/xm_sync.h"
#include "media/datapack.h"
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

struct Played {
    std::vector<MusicSync> syncs;
    int64_t frames = 0;
    int peak = 0;
    double estimate = 0;  // MusicDurationSeconds() once loaded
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
        }
        p.frames += n;
        if (n < 4096) break;
    }
    StopMusic();
    return p;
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
    const double minimum[10] = {0, 8, 8, 8, 8, 8, 14, 21.5, 18.5, 8};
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
