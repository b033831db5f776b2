// When the show is over. The music is the show's clock: its sync events
// switch the parts. Without music no part change can ever come, so the demo
// does not start the show without it; and once the music has played out the
// show ends, even when the module carried fewer than ten part changes.
#pragma once

// Exit status of a demo whose music cannot be played.
constexpr int kNoMusicStatus = 1;
// Exit status of a show that ended without showing any of the nine parts:
// the music played, but its syncs skipped every part or never changed one.
constexpr int kEmptyShowStatus = 3;

// 1 when the per-frame cycle stops: the tenth part change has come
// (currentPart above 9), or the music has played out with every sync event
// delivered (musicPlayedOut), so no part change can come any more. In the
// second case one line on stderr says so.
int ShowIsOver(int currentPart, int musicPlayedOut);

// At the show's end: partsShown has bit P set for every part P that drew a
// frame. When none of parts 1 to 9 did, shows a box saying that the show
// was empty and why (currentPart past 9: the part changes skipped every
// part; else none came) and returns kEmptyShowStatus; else returns 0.
int CheckShowWasShown(unsigned partsShown, int currentPart);

// Shows the box saying that the music cannot be played, with the file's
// name and the reason (MusicProblem), and returns kNoMusicStatus.
int RefuseShowWithoutMusic();
