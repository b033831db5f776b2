// Our own small reader of XM pattern data. It finds the sync commands (the
// extended effect E8x, value x) that the composer placed in the patterns,
// and clears them from the bytes handed to the player: players apply E8x as
// channel panning, which would be audible.
#pragma once
#include <cstdint>
#include <vector>

// One sync command in playing order.
struct XMSync {
    int order;    // position in the order list
    int pattern;  // pattern number
    int row;      // row in the pattern
    int value;    // 0..15
};

struct XMSyncTable {
    int channels = 0;
    int songLength = 0;  // entries of the order list that are played
    int speed = 6;       // initial ticks per row
    int bpm = 125;       // initial tempo
    std::vector<uint8_t> orders;
    std::vector<int> patternRows;                       // rows of each stored pattern
    std::vector<std::vector<std::vector<uint8_t>>> values;  // [pattern][row] -> sync values, channel order
    // The syncs in the order the song plays them: the order list is walked
    // from its start, following pattern jumps (Bxx) and breaks (Dxx), until
    // the song ends or comes back to a row it has played.
    std::vector<XMSync> played;
    // Bytes the file's own headers call for past its end: the rest of a
    // module that was cut short (0 for a whole file). Exact when the cut
    // falls in the sample data; when it falls in an instrument's header,
    // the bytes up to the end of that header (more are missing then).
    int64_t missingBytes = 0;
    int missingExact = 1;  // 0: missingBytes is a lower bound

    // Sync values of a row as the player reports it (none for a pattern or
    // row the file does not hold).
    const std::vector<uint8_t>* Row(int pattern, int row) const;
};

// Reads the XM module in bytes[0..size), fills table and clears every E8x
// command in bytes (effect type and parameter set to 0, the file keeps its
// size and layout). Returns 1, or 0 with a short reason in *error when the
// bytes are not a well-formed XM module (the table is then unusable).
int ReadXMSyncs(uint8_t* bytes, int size, XMSyncTable& table, const char** error);
