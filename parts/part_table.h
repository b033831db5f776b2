// The table of the nine demo parts. Each part is a module with static state
// and three entry points, plus the short name logs, statistics and capture
// file names use for it.
#pragma once

struct DemoPart {
    void (*init)();          // once at start-up, loads the part's content
    void (*render)();        // once per frame while the part is current
    void (*sync)(int value); // a non-zero sync value from the music
    const char* name;        // short name: "intro", "tunnels", ... "outro"
};

// The number of parts of the show; CurrentPart runs 1..kPartCount.
constexpr int kPartCount = 9;

extern DemoPart PartTable[kPartCount];

// The short name of part n (1..9); "black" for 0 (before the first part) and
// "end" past the last, so every value of CurrentPart has a name.
const char* PartName(int n);
