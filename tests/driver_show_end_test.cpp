// When the show ends: after the tenth part change, or once the music has
// played out (a module with fewer part changes, or one that ends early).
#include <gtest/gtest.h>

#include <string>

#include "driver/music.h"
#include "driver/show_end.h"
#include "base/msgbox.h"

TEST(ShowEnd, EndsAfterTheLastPartOrWhenTheMusicHasPlayedOut) {
    struct Case {
        int part;
        int playedOut;
        int over;
        const char* line;  // on stderr
    } cases[] = {
        {0, 0, 0, ""},
        {5, 0, 0, ""},
        {9, 0, 0, ""},
        {10, 0, 1, ""},
        {12, 0, 1, ""},
        {10, 1, 1, ""},  // the normal end, not the music's
        {0, 1, 1, "Vormark: the music has ended during part 0 of 9; the show ends\n"},
        {4, 1, 1, "Vormark: the music has ended during part 4 of 9; the show ends\n"},
        {9, 1, 1, "Vormark: the music has ended during part 9 of 9; the show ends\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        int over = ShowIsOver(c.part, c.playedOut);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(over, c.over) << c.part << " " << c.playedOut;
        EXPECT_EQ(err, c.line) << c.part << " " << c.playedOut;
    }
}

TEST(ShowEnd, WithoutMusicTheBoxNamesTheFileAndTheReason) {
    int saved = MessageBoxesEnabled;
    MessageBoxesEnabled = 0;
    MemFile missing;
    snprintf(missing.name, sizeof(missing.name), "demo03b.xm");
    EXPECT_EQ(InitMusic(missing, 0), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RefuseShowWithoutMusic(), kNoMusicStatus);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(kNoMusicStatus, 0);
    EXPECT_EQ(err, "Vormark: demo03b.xm cannot be played (missing or empty); the show runs on "
                   "its music and cannot start without it\n");
    MessageBoxesEnabled = saved;
}

// A show in which none of the nine parts drew a frame is a failure the
// viewer is told about; a show that showed any part is not.
TEST(ShowEnd, AnEmptyShowIsReportedWithItsOwnStatus) {
    int saved = MessageBoxesEnabled;
    MessageBoxesEnabled = 0;
    struct Case {
        unsigned partsShown;
        int part;
        int status;
        const char* line;
    } cases[] = {
        {0x3FF, 10, 0, ""},
        {1u << 9, 10, 0, ""},
        {1u << 1 | 1, 1, 0, ""},
        {1, 42, kEmptyShowStatus,
         "Vormark: the show was empty: the music's part changes skip all nine parts\n"},
        {1 | 1u << 10, 10, kEmptyShowStatus,
         "Vormark: the show was empty: the music's part changes skip all nine parts\n"},
        {1, 0, kEmptyShowStatus,
         "Vormark: the show was empty: the music ended before its first part change\n"},
        {0, 0, kEmptyShowStatus,
         "Vormark: the show was empty: the music ended before its first part change\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        int status = CheckShowWasShown(c.partsShown, c.part);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.partsShown << " " << c.part;
        EXPECT_EQ(err, c.line) << c.partsShown << " " << c.part;
    }
    EXPECT_NE(kEmptyShowStatus, 0);
    EXPECT_NE(kEmptyShowStatus, kNoMusicStatus);
    MessageBoxesEnabled = saved;
}
