/*
 * Decides when the frame loop stops, and turns a show that drew no part or has no music into a
 * message box and an exit status.
 */
#include "driver/show_end.h"

#include <cstdio>

#include "base/msgbox.h"
#include "driver/music.h"
#include "parts/part_table.h"

int ShowIsOver(int currentPart, int musicPlayedOut) {
    // Tested before the music, so a show that passed its last part ends without the stderr line.
    if (currentPart > kPartCount) return 1;
    if (!musicPlayedOut) return 0;
    fprintf(stderr, "Vormark: the music has ended during part %d of %d; the show ends\n",
            currentPart, kPartCount);
    fflush(stderr);
    return 1;
}

int CheckShowWasShown(unsigned partsShown, int currentPart) {
    // Bit 0 is left out: a show that drew frames only as part 0 (partsShown == 1) still counts as
    // empty.
    const unsigned kParts = 0x3FE;  // bits 1 to 9
    if (partsShown & kParts) return 0;
    char text[300];
    snprintf(text, sizeof(text), "the show was empty: %s",
             currentPart > 9 ? "the music's part changes skip all nine parts"
                             : "the music ended before its first part change");
    ShowMessageBox(text, "Vormark");
    return kEmptyShowStatus;
}

int RefuseShowWithoutMusic() {
    char text[300];
    snprintf(text, sizeof(text),
             "%s; the show runs on its music and cannot start without it", MusicProblem());
    ShowMessageBox(text, "Vormark");
    return kNoMusicStatus;
}
