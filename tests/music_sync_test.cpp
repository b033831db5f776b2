// The sync table and its delivery: a small module built here carries sync
// commands on rows that play, on rows skipped by a pattern break or jump, and
// in a pattern the order list never plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "driver/demo.h"
#include "driver/music.h"
#include "driver/xm_sync.h"
#include "tests/music_test_xm.h"

namespace {

constexpr int Tick = 882;        // frames per tick at 125 BPM and 44100 Hz
constexpr int Row = 6 * Tick;    // frames per row at speed 6

TestCell Fx(int row, int ch, int effect, int param, bool packed = false) {
    return {row, ch, 0, 0, 0, (uint8_t)effect, (uint8_t)param, packed};
}

// Order list 0, 1, 2. Pattern 0 breaks at row 4 to row 2 of the next
// order; pattern 1 jumps at row 3 to order 2; pattern 2 switches to speed 3
// on row 2; pattern 3 is never played.
std::vector<uint8_t> FlowFixture() {
    TestPattern p0{8,
                   {{0, 0, 49, 1, 0, 0, 0, false}, Fx(0, 1, 0x0E, 0x80), Fx(1, 1, 0x0E, 0x18),
                    Fx(2, 0, 0x0E, 0x83, true), Fx(3, 1, 0x0A, 0x85), Fx(4, 0, 0x0D, 0x02),
                    Fx(4, 1, 0x0E, 0x80, true), Fx(5, 1, 0x0E, 0x87)}};
    TestPattern p1{8, {Fx(0, 1, 0x0E, 0x89), Fx(2, 1, 0x0E, 0x80), Fx(3, 0, 0x0B, 0x02), Fx(6, 1, 0x0E, 0x8A)}};
    TestPattern p2{4, {Fx(1, 0, 0x0E, 0x84), Fx(2, 0, 0x0F, 0x03), Fx(3, 1, 0x0E, 0x80, true)}};
    TestPattern p3{4, {Fx(0, 0, 0x0E, 0x8B)}};
    return BuildTestXM(2, {0, 1, 2}, {p0, p1, p2, p3});
}

struct Expected {
    int64_t frame;
    int value;
};
// Order 0 plays rows 0..4, order 1 rows 2..3, order 2 rows 0..3 with row 2
// and 3 at speed 3.
const Expected FlowSyncs[] = {{0, 0},       {2 * Row, 3},           {4 * Row, 0},
                              {5 * Row, 0}, {8 * Row, 4},           {9 * Row + 3 * Tick, 0}};
constexpr int64_t FlowFrames = 9 * Row + 6 * Tick;
const char* FlowLines = "SYNC!  0\nSYNC!  3\nSYNC!  0\nSYNC!  0\nSYNC!  4\nSYNC!  0\n";

TEST(XMSyncReader, ListsSyncsInPlayingOrderFollowingBreaksAndJumps) {
    std::vector<uint8_t> bytes = FlowFixture();
    XMSyncTable table;
    const char* why = nullptr;
    ASSERT_EQ(ReadXMSyncs(bytes.data(), (int)bytes.size(), table, &why), 1) << why;
    const XMSync want[] = {{0, 0, 0, 0}, {0, 0, 2, 3}, {0, 0, 4, 0}, {1, 1, 2, 0}, {2, 2, 1, 4}, {2, 2, 3, 0}};
    ASSERT_EQ(table.played.size(), sizeof(want) / sizeof(want[0]));
    for (size_t i = 0; i < table.played.size(); i++) {
        EXPECT_EQ(table.played[i].order, want[i].order) << i;
        EXPECT_EQ(table.played[i].pattern, want[i].pattern) << i;
        EXPECT_EQ(table.played[i].row, want[i].row) << i;
        EXPECT_EQ(table.played[i].value, want[i].value) << i;
    }
    // Rows the song skips still hold their syncs in the table.
    ASSERT_NE(table.Row(3, 0), nullptr);
    EXPECT_EQ(*table.Row(3, 0), std::vector<uint8_t>{11});
    EXPECT_EQ(table.Row(4, 0), nullptr);
    EXPECT_EQ(table.Row(0, 8), nullptr);
}

TEST(XMSyncReader, ClearsExactlyTheSyncCommands) {
    const std::vector<uint8_t> original = FlowFixture();
    std::vector<uint8_t> bytes = original;
    XMSyncTable table;
    ASSERT_EQ(ReadXMSyncs(bytes.data(), (int)bytes.size(), table, nullptr), 1);
    ASSERT_EQ(bytes.size(), original.size());
    int changed = 0;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == original[i]) continue;
        changed++;
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
        EXPECT_TRUE(original[i] == 0x0E || (original[i] & 0xF0) == 0x80) << "byte " << i;
    }
    EXPECT_EQ(changed, 2 * 10);  // ten E8x cells, type and parameter each
    // E1x and A85 stay; a second reading finds nothing left.
    XMSyncTable again;
    ASSERT_EQ(ReadXMSyncs(bytes.data(), (int)bytes.size(), again, nullptr), 1);
    EXPECT_TRUE(again.played.empty());
    for (const auto& pattern : again.values)
        for (const auto& row : pattern) EXPECT_TRUE(row.empty());
}

TEST(XMSyncReader, RejectsDamagedBytesWithoutReadingPastThem) {
    const std::vector<uint8_t> good = FlowFixture();
    // Every truncation, each in its own exactly-sized buffer.
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        XMSyncTable table;
        ReadXMSyncs(cut.empty() ? nullptr : cut.data(), (int)n, table, nullptr);
    }
    struct Case {
        size_t offset;
        uint8_t value;
        const char* what;
    };
    const Case cases[] = {{0, 'X', "signature"},       {60, 0xFF, "header size"},
                          {61, 0xFF, "header size"},   {68, 0, "no channels"},
                          {69, 1, "too many channels"}, {64, 0, "empty order list"},
                          {65, 2, "order list too long"}, {343, 0xFF, "pattern data size"},
                          {341, 0, "pattern with no rows"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        XMSyncTable table;
        const char* why = nullptr;
        EXPECT_EQ(ReadXMSyncs(bad.data(), (int)bad.size(), table, &why), 0) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
    }
}

std::vector<MusicSync> RenderAll(int chunk, int64_t* frames) {
    std::vector<MusicSync> syncs;
    std::vector<int16_t> buf(2 * (size_t)chunk);
    *frames = 0;
    for (;;) {
        int n = RenderMusicSyncs(buf.data(), chunk, syncs);
        *frames += n;
        if (n < chunk) break;
    }
    return syncs;
}

TEST(MusicRender, SyncsLandOnTheFirstSampleOfTheirTick) {
    const int chunks[] = {1000, 882, 4096, 7};
    for (int chunk : chunks) {
        MemFile file = TestMemFile(FlowFixture(), "flow.xm");
        ASSERT_EQ(InitMusicOffline(file), 1);
        int64_t frames = 0;
        std::vector<MusicSync> syncs = RenderAll(chunk, &frames);
        EXPECT_EQ(frames, FlowFrames) << "chunk " << chunk;
        ASSERT_EQ(syncs.size(), sizeof(FlowSyncs) / sizeof(FlowSyncs[0])) << "chunk " << chunk;
        for (size_t i = 0; i < syncs.size(); i++) {
            EXPECT_EQ(syncs[i].frame, FlowSyncs[i].frame) << "chunk " << chunk << " sync " << i;
            EXPECT_EQ(syncs[i].value, FlowSyncs[i].value) << "chunk " << chunk << " sync " << i;
        }
        EXPECT_EQ(MusicFinished(), 1);
        StopMusic();
        FreeMemFile(file);
    }
}

TEST(MusicRender, ARowHeldByPatternDelayFiresOnce) {
    // Row 1 is played twice as long (EE1); the sync of row 2 comes a row late.
    TestPattern p{4, {Fx(0, 0, 0x0E, 0x81), Fx(1, 0, 0x0E, 0x82), Fx(1, 1, 0x0E, 0xE1), Fx(2, 0, 0x0E, 0x83)}};
    MemFile file = TestMemFile(BuildTestXM(2, {0}, {p}), "delay.xm");
    ASSERT_EQ(InitMusicOffline(file), 1);
    int64_t frames = 0;
    std::vector<MusicSync> syncs = RenderAll(1024, &frames);
    const Expected want[] = {{0, 1}, {Row, 2}, {3 * Row, 3}};
    ASSERT_EQ(syncs.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(syncs[i].frame, want[i].frame) << i;
        EXPECT_EQ(syncs[i].value, want[i].value) << i;
    }
    EXPECT_EQ(frames, 5 * Row);
    StopMusic();
    FreeMemFile(file);
}

TEST(MusicRender, ASpanReportsOnlyTheTicksStartingInsideIt) {
    MemFile file = TestMemFile(FlowFixture(), "flow.xm");
    ASSERT_EQ(InitMusicOffline(file), 1);
    std::vector<int16_t> buf(2 * 4 * Row);
    std::vector<MusicSync> syncs;
    // [0, 2 rows): only the sync at 0; the one at 2 rows is in the next span.
    EXPECT_EQ(RenderMusicSyncs(buf.data(), 2 * Row, syncs), 2 * Row);
    ASSERT_EQ(syncs.size(), 1u);
    syncs.clear();
    EXPECT_EQ(RenderMusicSyncs(buf.data(), 1, syncs), 1);
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0].frame, 2 * Row);
    EXPECT_EQ(syncs[0].value, 3);
    // The module makes sound (the note on row 0 is still playing).
    bool loud = false;
    syncs.clear();
    RenderMusicSyncs(buf.data(), Row, syncs);
    for (int i = 0; i < 2 * Row; i++) loud |= buf[i] != 0;
    EXPECT_TRUE(loud);
    StopMusic();
    FreeMemFile(file);
}

TEST(MusicRender, RenderMusicPrintsSyncLinesAndAdvancesTheParts) {
    MemFile file = TestMemFile(FlowFixture(), "flow.xm");
    ASSERT_EQ(InitMusicOffline(file), 1);
    CurrentPart = 0;
    std::vector<int16_t> buf(2 * 3000);
    testing::internal::CaptureStdout();
    int64_t frames = 0;
    int n;
    while ((n = RenderMusic(buf.data(), 3000)) == 3000) frames += n;
    frames += n;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, FlowLines);
    EXPECT_EQ(CurrentPart.load(), 4);
    EXPECT_EQ(frames, FlowFrames);
    // Played once: after the end only silence and no events.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RenderMusic(buf.data(), 3000), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int16_t s : buf) ASSERT_EQ(s, 0);
    CurrentPart = 0;
    StopMusic();
    FreeMemFile(file);
}

// Real-time playback: the lines match the lock-step rendering, and a part
// change never arrives before its sample can have been heard.
void PlayInRealTime(int sound) {
    MemFile file = TestMemFile(FlowFixture(), "flow.xm");
    CurrentPart = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(InitMusic(file, sound), 1);
    auto start = std::chrono::steady_clock::now();
    StartMusic();
    const int64_t partFrames[4] = {FlowSyncs[0].frame, FlowSyncs[2].frame, FlowSyncs[3].frame,
                                   FlowSyncs[5].frame};
    double seen[4] = {-1, -1, -1, -1};
    while (CurrentPart.load() < 4) {
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int part = CurrentPart.load();
        for (int i = 0; i < part && i < 4; i++)
            if (seen[i] < 0) seen[i] = t;
        if (t > 20.0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int i = 0; i < 4; i++)
        if (seen[i] < 0) seen[i] = t;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    StopMusic();
    std::string out = testing::internal::GetCapturedStdout();
    // With sound on, a missing device would add its notice and fail here.
    EXPECT_EQ(out, FlowLines);
    EXPECT_EQ(CurrentPart.load(), 4);
    for (int i = 0; i < 4; i++)
        EXPECT_GE(seen[i], (double)partFrames[i] / MusicSampleRate - 0.002) << "part change " << i;
    CurrentPart = 0;
    FreeMemFile(file);
}

TEST(MusicPlayback, SoundOffPacesTheSameSyncs) {
    int callbacks = MusicAudioCallbacks();
    PlayInRealTime(0);
    EXPECT_EQ(MusicAudioCallbacks(), callbacks) << "no device, yet audio callbacks ran";
}

TEST(MusicPlayback, SoundOnGivesTheSameSyncs) {
    // The dummy driver consumes audio in real time without hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int callbacks = MusicAudioCallbacks();
    PlayInRealTime(1);
    // The flow fixture plays for 1.2 s: some fifty 1024-frame buffers.
    EXPECT_GT(MusicAudioCallbacks(), callbacks + 20) << "the device's callbacks were not counted";
    unsetenv("SDL_AUDIODRIVER");
}

TEST(MusicPlayback, EmptyFileMeansNoMusicAndNoSync) {
    MemFile empty;
    snprintf(empty.name, sizeof(empty.name), "demo03b.xm");
    CurrentPart = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(InitMusic(empty, 0), 0);
    StartMusic();
    std::vector<int16_t> buf(2 * 100, 7);
    EXPECT_EQ(RenderMusic(buf.data(), 100), 0);
    StopMusic();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(MusicProblem(), "demo03b.xm cannot be played (missing or empty)");
    for (int16_t s : buf) EXPECT_EQ(s, 0);
    EXPECT_EQ(CurrentPart.load(), 0);
}

// A module whose load failed gives the load's reason, not "missing".
TEST(MusicPlayback, AFailedLoadGivesItsReason) {
    struct Case {
        int fault;
        const char* problem;
    } cases[] = {
        {FILE_FAULT_DAMAGED, "demo03b.xm cannot be played (damaged in the archive)"},
        {FILE_FAULT_NO_MEMORY, "demo03b.xm cannot be played (out of memory)"},
        {FILE_FAULT_NOT_FOUND, "demo03b.xm cannot be played (not found)"},
    };
    for (const Case& c : cases) {
        MemFile failed;
        snprintf(failed.name, sizeof(failed.name), "demo03b.xm");
        failed.fault = c.fault;
        EXPECT_EQ(InitMusic(failed, 0), 0);
        EXPECT_STREQ(MusicProblem(), c.problem);
        EXPECT_EQ(InitMusicOffline(failed), 0);
        EXPECT_STREQ(MusicProblem(), c.problem);
    }
}

TEST(MusicPlayback, DamagedModuleNamesTheFile) {
    std::vector<uint8_t> good = FlowFixture();
    struct Case {
        std::vector<uint8_t> bytes;
        const char* what;
    };
    std::vector<uint8_t> notXM(good.size(), 0x55);
    std::vector<uint8_t> cutHeader(good.begin(), good.begin() + 70);
    std::vector<uint8_t> cutPatterns(good.begin(), good.begin() + 360);
    const Case cases[] = {{notXM, "not a module"}, {cutHeader, "cut in the header"}, {cutPatterns, "cut in a pattern"}};
    for (const Case& c : cases) {
        MemFile file = TestMemFile(c.bytes, "broken.xm");
        testing::internal::CaptureStderr();
        EXPECT_EQ(InitMusic(file, 0), 0) << c.what;
        StartMusic();
        StopMusic();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "") << c.what << ": the caller reports it";
        EXPECT_EQ(std::string(MusicProblem()).find("broken.xm cannot be played ("), 0u)
            << MusicProblem();
        FreeMemFile(file);
    }
}

// A module cut short is measured against what its instrument headers call
// for: exactly inside the sample data, as a lower bound inside a header. The
// fixture ends with one instrument: a 263-byte header, one 40-byte sample
// header and 64 bytes of samples.
TEST(XMSyncReader, MeasuresWhatACutModuleLacks) {
    std::vector<uint8_t> good = FlowFixture();
    struct Case {
        size_t cut;
        int64_t missing;
        int exact;
    } cases[] = {{0, 0, 1},  {1, 1, 1},    {10, 10, 1},  {64, 64, 1},
                 {65, 1, 0}, {100, 36, 0}, {104, 40, 0}, {64 + 40 + 263 - 20, 9, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(good.begin(), good.end() - (long)c.cut);
        XMSyncTable table;
        const char* why = nullptr;
        ASSERT_EQ(ReadXMSyncs(bytes.data(), (int)bytes.size(), table, &why), 1) << c.cut << why;
        EXPECT_EQ(table.missingBytes, c.missing) << c.cut;
        EXPECT_EQ(table.missingExact, c.exact) << c.cut;
    }
}

TEST(MusicPlayback, ACutModulePlaysWithALineSayingHowMuchIsMissing) {
    std::vector<uint8_t> good = FlowFixture();
    struct Case {
        size_t cut;
        const char* line;
    } cases[] = {
        {0, ""},
        {10, "Vormark: cut.xm is cut short: 10 bytes are missing (the file has %d); it plays "
             "without them\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(good.begin(), good.end() - (long)c.cut);
        MemFile file = TestMemFile(bytes, "cut.xm");
        testing::internal::CaptureStderr();
        EXPECT_EQ(InitMusicOffline(file), 1) << c.cut;
        StopMusic();
        std::string err = testing::internal::GetCapturedStderr();
        char want[200];
        snprintf(want, sizeof(want), c.line, (int)bytes.size());
        EXPECT_EQ(err, want) << c.cut;
        FreeMemFile(file);
    }
    // Cut inside its sample header, the module cannot be loaded at all: the
    // cut is the reason given.
    std::vector<uint8_t> bytes(good.begin(), good.end() - 100);
    MemFile file = TestMemFile(bytes, "cut.xm");
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitMusicOffline(file), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    char want[200];
    snprintf(want, sizeof(want),
             "cut.xm cannot be played (cut short: at least 36 bytes are missing (the file has %d))",
             (int)bytes.size());
    EXPECT_EQ(std::string(MusicProblem()), want);
    FreeMemFile(file);
}

// The show may end on the music only once nothing more can come from it:
// played out means the song has ended and every sync event has arrived.
TEST(MusicPlayback, PlayedOutOnlyAfterTheLastSyncHasArrived) {
    // Lock-step: played out as soon as the song has ended.
    MemFile file = TestMemFile(FlowFixture(), "flow.xm");
    CurrentPart = 0;
    ASSERT_EQ(InitMusicOffline(file), 1);
    EXPECT_EQ(MusicPlayedOut(), 0);
    std::vector<int16_t> buf(2 * 3000);
    testing::internal::CaptureStdout();
    while (RenderMusic(buf.data(), 3000) == 3000) EXPECT_EQ(MusicPlayedOut(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(MusicPlayedOut(), 1);
    EXPECT_EQ(CurrentPart.load(), 4);
    StopMusic();
    EXPECT_EQ(MusicPlayedOut(), 0);  // nothing loaded
    FreeMemFile(file);

    // Real time, with and without a device: a part change on the song's
    // last tick has arrived when it says so, though with a device that
    // change is heard (and delivered) about a buffer after it was rendered.
    TestPattern last{2, {{0, 0, 49, 1, 0, 0x0E, 0x80, false}, Fx(1, 1, 0x0E, 0x80)}};
    std::vector<uint8_t> lastTick = BuildTestXM(2, {0}, {last}, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (int sound : {0, 1}) {
        MemFile live = TestMemFile(lastTick, "last.xm");
        CurrentPart = 0;
        testing::internal::CaptureStdout();
        ASSERT_EQ(InitMusic(live, sound), 1);
        auto start = std::chrono::steady_clock::now();
        StartMusic();
        int partWhenPlayedOut = -1;
        for (double t = 0; t < 20.0;) {
            t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            int part = CurrentPart.load();
            if (MusicPlayedOut()) {
                partWhenPlayedOut = part;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        StopMusic();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(partWhenPlayedOut, 2) << "sound " << sound;
        CurrentPart = 0;
        FreeMemFile(live);
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
