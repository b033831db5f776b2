// The table of the nine demo parts. Each part module defines its own
// DemoPart entry over one static state record of the module (parts 1 and 9
// share the intro module, each with its own record and entry); this table
// lists the entries in show order.
#pragma once

constexpr int kPartCount = 9;

struct DemoPart {
    void (*init)();          // once at start-up, loads the part's content
    void (*render)();        // once per frame while the part is current
    void (*sync)(int value); // a non-zero sync value from the music
    const char* name;        // short name: "intro", "tunnels", ... "outro"
    // Puts the part's state back to where init left it (clocks, fades,
    // decays, scene motion, pictures read back from the previous frame), so
    // the next frames are those of the part's start. Cheap: it copies back
    // what init kept and allocates nothing. For tests and for jumping to a
    // moment of the show; the show itself never calls it.
    void (*reset)();
    // What render does to the part's state, without drawing into the Screen:
    // render is advance, then the drawing. Pictures of the part's own that
    // its next frame reads back are drawn here too. For jumping to a moment
    // of the show: the frames before it are advanced, not drawn. Null: the
    // part has none, render stands in for it.
    void (*advance)();
};

extern DemoPart PartTable[kPartCount];

// Every part module's state record destroyed and constructed again, in part
// order (releasing what init or a later frame put there), so that each
// part's init can run again: the development reload and the tests use it.
void RebuildPartStates();

// The short name of part n (1..kPartCount); "black" for 0 (before the first
// part) and "end" past the last, so every value of CurrentPart has a name.
const char* PartName(int n);
