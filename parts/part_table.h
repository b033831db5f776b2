// The table of the nine demo parts. Each part is a module with static state
// and three entry points.
#pragma once

struct DemoPart {
    void (*init)();          // once at start-up, loads the part's content
    void (*render)();        // once per frame while the part is current
    void (*sync)(int value); // a non-zero sync value from the music
};

extern DemoPart PartTable[9];
