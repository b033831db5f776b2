#include "driver/show_end.h"

#include <cstdio>

#include "base/msgbox.h"
#include "driver/music.h"
#include "parts/part_table.h"

int ShowIsOver(int currentPart, int musicPlayedOut) {
    if (currentPart > kPartCount) return 1;
    if (!musicPlayedOut) return 0;
    fprintf(stderr, "Vormark: the music has ended during part %d of %d; the show ends\n",
            currentPart, kPartCount);
    fflush(stderr);
    return 1;
}

int RefuseShowWithoutMusic() {
    char text[300];
    snprintf(text, sizeof(text),
             "%s; the show runs on its music and cannot start without it", MusicProblem());
    ShowMessageBox(text, "Vormark");
    return kNoMusicStatus;
}
