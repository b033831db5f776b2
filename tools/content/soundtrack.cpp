// The soundtrack "demo03b.xm": A minor, 125 BPM at speed 6 (a row is a
// sixteenth note, 0.12 s; a bar is 16 rows). The song is written row by row
// into one long timeline and then cut into patterns at section boundaries.
// The last channel carries only the sync commands (E8x) that drive the
// demo's parts: value 0 starts the next part, 1 and 2 are beat triggers.
//
// Index of this file
//   Channels, panning, volume         Channel, ChannelPan, MasterVolume, VolumeByte
//   Notes and chords                  Note, Chord, FindChord, the themes' note strings
//   The song's timeline               Song: Play, Release, Volume, Sync, PadChord, Melody, Arp
//   The section plan                  Plan: the rows where each part starts (its syncs)
//   Rhythm and bass patterns          PadProgression, FourOnTheFloor, Backbeat, Hats, Pump, Crash,
//                                     Fills, BassEighths, BassOffbeat, BassLong
//   The composition, part by part     Compose
//   Cutting into patterns             ComposeSoundtrack
#include <cmath>
#include <cstring>
#include <string>

#include "tools/content/show.h"
#include "tools/content/soundtrack.h"
#include "base/fmath.h"

namespace {

enum Channel {
    ChKick, ChSnare, ChHat, ChOpenHat, ChCrash, ChBass, ChPad1, ChPad2, ChPad3,
    ChArp, ChLead, ChLeadEcho, ChBell, ChRiser, ChBellEcho, ChSync, ChannelCount
};

// Panning set with every triggered note (8xx); 0 leaves the sample's.
const int ChannelPan[ChannelCount] = {
    0x80, 0x78, 0x9c, 0x64, 0x70, 0x80, 0x48, 0x80, 0xb8,
    0x68, 0x74, 0xb4, 0x70, 0x80, 0xa8, 0};

constexpr int BarRows = 16;
// Every volume written in the patterns is scaled by this much (of 64): the
// loudest moments (the drop, the last chorus) then peak a few dB below full
// scale, so nothing clips.
constexpr int MasterVolume = 40;

uint8_t VolumeByte(int volume) {
    if (volume < 0) volume = 0;
    if (volume > 64) volume = 64;
    return (uint8_t)(0x10 + (volume * MasterVolume + 32) / 64);
}
constexpr int KeyOff = 97;

// Note names such as "A-4", "C#5", "G#3" to XM note numbers (C-4 = 49).
int Note(const char* s) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int n = base[s[0] - 'A'];
    if (s[1] == '#') n++;
    int octave = s[2] - '0';
    return octave * 12 + n + 1;
}

struct Chord {
    const char* name;
    const char* bass;
    const char* pad[3];
    const char* arp[4];
};

const Chord Chords[] = {
    {"Am", "A-2", {"A-3", "C-4", "E-4"}, {"A-4", "C-5", "E-5", "A-5"}},
    {"F", "F-2", {"A-3", "C-4", "F-4"}, {"F-4", "A-4", "C-5", "F-5"}},
    {"C", "C-3", {"G-3", "C-4", "E-4"}, {"G-4", "C-5", "E-5", "G-5"}},
    {"G", "G-2", {"G-3", "B-3", "D-4"}, {"G-4", "B-4", "D-5", "G-5"}},
    {"Dm", "D-3", {"A-3", "D-4", "F-4"}, {"A-4", "D-5", "F-5", "A-5"}},
    {"E", "E-2", {"G#3", "B-3", "E-4"}, {"G#4", "B-4", "E-5", "G#5"}},
    {"Em", "E-2", {"G-3", "B-3", "E-4"}, {"G-4", "B-4", "E-5", "G-5"}},
};

const Chord& FindChord(const char* name) {
    for (const Chord& c : Chords)
        if (strcmp(c.name, name) == 0) return c;
    return Chords[0];
}

// Melodies: one token per eighth note (two rows), "-" holds, "^" releases.
const char* ThemeA[8] = {
    "E-5 - - D-5 C-5 - D-5 E-5", "C-5 - - - A-4 - C-5 -",
    "G-5 - - E-5 D-5 - C-5 -",   "D-5 - - - B-4 - D-5 -",
    "E-5 - - D-5 C-5 - E-5 -",   "A-5 - - G-5 F-5 - E-5 -",
    "D-5 - F-5 - E-5 - D-5 -",   "B-4 - - - G#4 - B-4 -"};
const char* ThemeB[8] = {
    "A-4 - - - C-5 - - -", "B-4 - - - D-5 - - -", "G-4 - - - B-4 - E-5 -", "C-5 - - - - - ^ -",
    "F-5 - - - E-5 - D-5 -", "B-4 - - - D-5 - - -", "E-5 - - - G-5 - E-5 -", "G#4 - - - B-4 - - -"};

struct Song {
    int rows;
    std::vector<XMCell> cells;
    int padNote[3] = {0, 0, 0};

    explicit Song(int rowCount) : rows(rowCount), cells((size_t)rowCount * ChannelCount) {}
    XMCell& At(int row, int ch) { return cells[(size_t)row * ChannelCount + ch]; }

    // A note with its instrument; volume 0..64, or -1 for the sample's.
    void Play(int row, int ch, int note, int ins, int volume = -1) {
        XMCell& c = At(row, ch);
        c.note = (uint8_t)note;
        c.instrument = (uint8_t)ins;
        if (volume >= 0) c.volume = VolumeByte(volume);
        if (ChannelPan[ch] && !c.effect) {
            c.effect = 0x08;
            c.param = (uint8_t)ChannelPan[ch];
        }
    }
    void Release(int row, int ch) { At(row, ch).note = KeyOff; }
    void Volume(int row, int ch, int volume) { At(row, ch).volume = VolumeByte(volume); }
    void Sync(int row, int value) {
        XMCell& c = At(row, ChSync);
        c.effect = 0x0E;
        c.param = (uint8_t)(0x80 | value);
    }

    // Pad chord: voices whose note changes glide there (tone portamento)
    // instead of restarting, so chord changes are smooth.
    void PadChord(int row, const Chord& chord, int volume) {
        for (int v = 0; v < 3; v++) {
            int ch = ChPad1 + v;
            int note = Note(chord.pad[v]);
            if (padNote[v] == 0) {
                Play(row, ch, note, InsPad, volume);
            } else if (padNote[v] != note) {
                XMCell& c = At(row, ch);
                c.note = (uint8_t)note;
                c.effect = 0x03;
                c.param = 0x30;
                c.volume = VolumeByte(volume);
            } else {
                Volume(row, ch, volume);
            }
            padNote[v] = note;
        }
    }
    void PadRelease(int row) {
        for (int v = 0; v < 3; v++) {
            Release(row, ChPad1 + v);
            padNote[v] = 0;
        }
    }

    // A melody line over bars starting at row; echo repeats it a dotted
    // eighth later, softer, on echoCh (-1 for none). With chords given, each
    // note is replaced by the nearest tone of its bar's chord at least a
    // minor third below it: a harmony voice that never clashes.
    void Melody(int row, const char* const* bars, int count, int ch, int ins, int volume, int echoCh,
                int transpose = 0, const char* const* chords = nullptr) {
        for (int b = 0; b < count; b++) {
            std::string s = bars[b];
            int slot = 0;
            size_t p = 0;
            while (p < s.size() && slot < 8) {
                size_t q = s.find(' ', p);
                if (q == std::string::npos) q = s.size();
                std::string tok = s.substr(p, q - p);
                p = q + 1;
                int r = row + b * BarRows + slot * 2;
                slot++;
                if (tok == "-" || r >= rows) continue;
                if (tok == "^") {
                    Release(r, ch);
                    continue;
                }
                int n = Note(tok.c_str()) + transpose;
                if (chords) n = ChordToneBelow(FindChord(chords[b]), n - 3);
                Play(r, ch, n, ins, volume);
                if (echoCh >= 0 && r + 3 < rows) Play(r + 3, echoCh, n, ins, volume * 2 / 5);
            }
        }
    }

    // The highest note of the chord's pitch classes at or below limit.
    static int ChordToneBelow(const Chord& c, int limit) {
        for (int n = limit; n > 0; n--)
            for (const char* t : c.pad)
                if ((Note(t) - n) % 12 == 0) return n;
        return limit;
    }

    // Sixteenth-note arpeggio through the chord's tones.
    void Arp(int row, const Chord& chord, int bars, int volume, int volumeEnd) {
        static const int order[8] = {0, 1, 2, 3, 2, 1, 2, 1};
        int total = bars * BarRows;
        for (int i = 0; i < total; i++) {
            int v = volume + (volumeEnd - volume) * i / total;
            int accent = (i % 4 == 0) ? 8 : (i % 2 ? -6 : 0);
            Play(row + i, ChArp, Note(chord.arp[order[i % 8]]), InsPluck, v + accent);
        }
    }
};

// The sections, each starting where the previous one ends (rows).
struct Plan {
    int intro = 0;    // the pad swells out of silence
    int p1 = 32;      // part 1 starts half-way through the swell: flashes on a soft heartbeat
    int drums = 64;   // the kick and the bass enter, still in part 1
    int p2 = 160, p3 = 320;
    int p4 = 448;     // eight bars: the whole second theme, time to read the page
    int p5 = 576, p6 = 672, p7 = 800, p8 = 992;
    int p9 = 1152;    // the theme thins out to the last hit at p9 + 64, then the pad fades
    int showEnd = 1256;  // the last value-0 sync, as the pad's fade reaches silence
    int end = 1264;      // the module ends a half bar later
};

void PadProgression(Song& s, int row, const char* const* names, int bars, int volume) {
    for (int b = 0; b < bars; b++) s.PadChord(row + b * BarRows, FindChord(names[b]), volume);
}

void FourOnTheFloor(Song& s, int row, int bars, int volume) {
    for (int i = 0; i < bars * BarRows; i += 4) s.Play(row + i, ChKick, Note("C-4"), InsKick, volume);
}

void Backbeat(Song& s, int row, int bars, int volume) {
    for (int b = 0; b < bars; b++) {
        s.Play(row + b * BarRows + 4, ChSnare, Note("C-4"), InsSnare, volume);
        s.Play(row + b * BarRows + 12, ChSnare, Note("C-4"), InsSnare, volume);
    }
}

// Hats: sixteenths with the off-beat eighths accented; open hat on the last
// off-beat of every second bar.
void Hats(Song& s, int row, int bars, int volume, bool sixteenths, bool openHats) {
    for (int i = 0; i < bars * BarRows; i++) {
        int inBar = i % BarRows;
        if (openHats && inBar % 4 == 2) {
            s.Play(row + i, ChOpenHat, Note("C-4"), InsOpenHat, volume);
            continue;
        }
        if (!openHats && inBar == 14 && (i / BarRows) % 2 == 1) {
            s.Play(row + i, ChOpenHat, Note("C-4"), InsOpenHat, volume);
            continue;
        }
        if (inBar % 4 == 2)
            s.Play(row + i, ChHat, Note("C-4"), InsClosedHat, volume);
        else if (sixteenths && i % 2 == 1)
            s.Play(row + i, ChHat, Note("C-4"), InsClosedHat, volume * 5 / 8);
        else if (sixteenths && i % 4 == 0)
            s.Play(row + i, ChHat, Note("C-4"), InsClosedHat, volume * 3 / 4);
    }
}

// The pads duck under every kick and swell back within the beat.
void Pump(Song& s, int row, int bars, int volume) {
    static const int shape[4] = {40, 68, 88, 100};  // percent of volume
    for (int i = 0; i < bars * BarRows; i++)
        for (int v = 0; v < 3; v++) s.Volume(row + i, ChPad1 + v, volume * shape[i % 4] / 100);
}

// A short snare fill closing every fourth bar.
void Fills(Song& s, int row, int bars, int volume) {
    for (int b = 3; b < bars; b += 4) {
        int r = row + b * BarRows;
        s.Play(r + 13, ChSnare, Note("C-4"), InsSnare, volume * 2 / 3);
        s.Play(r + 14, ChSnare, Note("C-4"), InsSnare, volume * 3 / 4);
        s.Play(r + 15, ChSnare, Note("C-4"), InsSnare, volume * 7 / 8);
    }
}

void Crash(Song& s, int row, int volume) { s.Play(row, ChCrash, Note("C-4"), InsCrash, volume); }

// Bass figures, one bar each.
void BassEighths(Song& s, int row, const Chord& c, int volume) {
    int root = Note(c.bass);
    static const int octave[8] = {0, 0, 0, 12, 0, 0, 12, 0};
    for (int i = 0; i < 8; i++) s.Play(row + i * 2, ChBass, root + octave[i], InsBass, volume - (i % 2) * 8);
}
void BassOffbeat(Song& s, int row, const Chord& c, int volume) {
    int root = Note(c.bass);
    s.Play(row, ChBass, root, InsBass, volume - 10);
    s.Release(row + 1, ChBass);
    for (int k = 0; k < 4; k++) s.Play(row + k * 4 + 2, ChBass, root + (k == 3 ? 12 : 0), InsBass, volume);
    s.Play(row + 15, ChBass, root + 12, InsBass, volume - 12);
}
void BassLong(Song& s, int row, const Chord& c, int volume) { s.Play(row, ChBass, Note(c.bass), InsBass, volume); }

void Compose(Song& s, const Plan& at) {
    // The opening: the pad swells out of silence; a riser leads in to the
    // drums. Part 1 starts half-way, so its flashes come within four seconds
    // of the music, each on a soft heartbeat kick under the swell.
    {
        const char* ch[4] = {"Am", "F", "C", "G"};
        for (int b = 0; b < 4; b++) s.PadChord(at.intro + b * BarRows, FindChord(ch[b]), 4 + b * 8);
        for (int r = 1; r < 64; r++)
            if (r % BarRows)
                for (int v = 0; v < 3; v++) s.Volume(at.intro + r, ChPad1 + v, 4 + r * 44 / 64);
        s.Play(at.intro + 32, ChRiser, Note("C-4"), InsRiser, 24);
        s.Melody(at.intro + 32, ThemeB + 2, 1, ChBell, InsBell, 18, ChBellEcho);
        for (int r = at.p1 + 8; r < at.drums; r += 8)
            s.Play(r, ChKick, Note("C-4"), InsKick, 20 + (r - at.p1) / 2);
    }
    // Part 1: kick on every beat under the pad, flashes on every second beat
    // (from the heartbeat on, one steady rhythm).
    {
        const char* ch[6] = {"Am", "F", "C", "G", "Am", "F"};
        PadProgression(s, at.drums, ch, 6, 48);
        Crash(s, at.drums, 40);
        FourOnTheFloor(s, at.drums, 6, 56);
        for (int b = 0; b < 6; b++) BassLong(s, at.drums + b * BarRows, FindChord(ch[b]), 40);
        Hats(s, at.drums + 2 * BarRows, 4, 22, false, false);
        s.Play(at.drums + 64, ChRiser, Note("C-4"), InsRiser, 16);
        for (int r = at.p1 + 8; r < at.p2; r += 8) s.Sync(r, 1);
    }
    // Part 2: the drums enter fully, with the bass; flashes on the snares.
    {
        const char* ch[10] = {"Am", "F", "C", "G", "Am", "F", "Dm", "E", "Am", "G"};
        PadProgression(s, at.p2, ch, 10, 42);
        Crash(s, at.p2, 48);
        FourOnTheFloor(s, at.p2, 10, 60);
        Backbeat(s, at.p2, 10, 50);
        Fills(s, at.p2, 10, 44);
        Hats(s, at.p2, 10, 30, true, false);
        for (int b = 0; b < 10; b++) BassEighths(s, at.p2 + b * BarRows, FindChord(ch[b]), 48);
        Crash(s, at.p2 + 64, 36);
        // Plucked stabs answer in the second half.
        for (int b = 4; b < 10; b++) {
            const Chord& c = FindChord(ch[b]);
            s.Play(at.p2 + b * BarRows + 6, ChArp, Note(c.arp[2]), InsPluck, 34);
            s.Play(at.p2 + b * BarRows + 10, ChArp, Note(c.arp[1]), InsPluck, 28);
        }
        for (int b = 0; b < 10; b++) {
            s.Sync(at.p2 + b * BarRows + 4, 1);
            s.Sync(at.p2 + b * BarRows + 12, 1);
        }
    }
    // Part 3: the melody enters on the bell; flashes on its accents.
    {
        const char* ch[8] = {"Am", "F", "C", "G", "Am", "F", "Dm", "E"};
        PadProgression(s, at.p3, ch, 8, 36);
        Crash(s, at.p3, 44);
        FourOnTheFloor(s, at.p3, 8, 58);
        Backbeat(s, at.p3, 8, 46);
        Fills(s, at.p3, 8, 40);
        Hats(s, at.p3, 8, 26, false, false);
        for (int b = 0; b < 8; b++) BassEighths(s, at.p3 + b * BarRows, FindChord(ch[b]), 44);
        s.Melody(at.p3, ThemeA, 8, ChBell, InsBell, 54, ChBellEcho);
        // Accents: melody notes that fall on the first or third beat.
        for (int r = 8; r < 128; r += 8)
            if (s.At(at.p3 + r, ChBell).note) s.Sync(at.p3 + r, 1);
    }
    // Part 4: breakdown, pads and the second theme on a soft bell; no
    // flashes.
    {
        const char* ch[8] = {"F", "G", "Em", "Am", "Dm", "G", "C", "E"};
        PadProgression(s, at.p4, ch, 8, 44);
        s.Release(at.p4, ChBass);
        s.Melody(at.p4, ThemeB, 8, ChBell, InsBell, 30, ChBellEcho);
        BassLong(s, at.p4 + 3 * BarRows, FindChord("Am"), 26);
        s.Release(at.p4 + 4 * BarRows, ChBass);
    }
    // Part 5: build-up. The arpeggio runs, drums gather, the snare rolls;
    // value 2 on the first and third beats.
    {
        const char* ch[6] = {"Am", "F", "C", "G", "Dm", "E"};
        PadProgression(s, at.p5, ch, 6, 38);
        for (int b = 0; b < 6; b++) s.Arp(at.p5 + b * BarRows, FindChord(ch[b]), 1, 24 + b * 5, 28 + b * 5);
        for (int b = 0; b < 6; b++) {
            int vol = 30 + b * 5;
            for (int i = 0; i < BarRows; i += (b < 2 ? 8 : 4))
                s.Play(at.p5 + b * BarRows + i, ChKick, Note("C-4"), InsKick, vol + 10);
            if (b >= 2) BassEighths(s, at.p5 + b * BarRows, FindChord(ch[b]), 30 + b * 4);
        }
        Hats(s, at.p5 + 2 * BarRows, 4, 24, true, false);
        for (int i = 0; i < 32; i++) {  // snare roll: eighths, then sixteenths
            if (i < 16 && i % 2) continue;
            s.Play(at.p5 + 64 + i, ChSnare, Note("C-4"), InsSnare, 16 + i);
        }
        s.Play(at.p5 + 32, ChRiser, Note("C-3"), InsRiser, 40);  // an octave down: twice as long
        s.Release(at.p5 + 95, ChBass);
        for (int r = 8; r < 96; r += 8) s.Sync(at.p5 + r, 2);
    }
    // Part 6: the drop. Everything plays, the lead takes the theme. The blob
    // bulges on the first snare, on every bar's downbeat and on the last
    // fill: its bulge and blur take a second to relax, so the triggers stay
    // more than a second apart and the viewer sees each kick land on a blob
    // at rest.
    {
        const char* ch[8] = {"Am", "F", "C", "G", "Am", "F", "Dm", "E"};
        PadProgression(s, at.p6, ch, 8, 40);
        Crash(s, at.p6, 56);
        Crash(s, at.p6 + 64, 44);
        FourOnTheFloor(s, at.p6, 8, 64);
        Backbeat(s, at.p6, 8, 54);
        Fills(s, at.p6, 8, 48);
        Pump(s, at.p6, 8, 46);
        Hats(s, at.p6, 8, 28, true, true);
        for (int b = 0; b < 8; b++) BassOffbeat(s, at.p6 + b * BarRows, FindChord(ch[b]), 54);
        for (int b = 0; b < 8; b++) s.Arp(at.p6 + b * BarRows, FindChord(ch[b]), 1, 22, 22);
        s.Melody(at.p6, ThemeA, 8, ChLead, InsLead, 56, ChLeadEcho);
        s.Melody(at.p6, ThemeA, 8, ChBell, InsBell, 28, -1, -12);
        s.Sync(at.p6 + 4, 1);
        for (int r = BarRows; r < 128; r += BarRows) s.Sync(at.p6 + r, 1);
        s.Sync(at.p6 + 7 * BarRows + 13, 1);  // where the closing fill starts
    }
    // Part 7: calm second theme in half time; no flashes. The last bars
    // gather towards the final chorus.
    {
        const char* ch[12] = {"F", "G", "Em", "Am", "Dm", "G", "C", "E", "F", "G", "Em", "E"};
        PadProgression(s, at.p7, ch, 12, 44);
        s.Release(at.p7, ChLead);
        s.Release(at.p7 + 2, ChLeadEcho);
        for (int b = 0; b < 12; b++) {
            int r = at.p7 + b * BarRows;
            const Chord& c = FindChord(ch[b]);
            s.Play(r, ChBass, Note(c.bass), InsBass, 40);
            s.Play(r + 10, ChBass, Note(c.bass) + 7, InsBass, 28);
            if (b >= 2) {
                s.Play(r, ChKick, Note("C-4"), InsKick, 44);
                s.Play(r + 10, ChKick, Note("C-4"), InsKick, 30);
                s.Play(r + 8, ChSnare, Note("C-4"), InsSnare, 30);
            }
            for (int i = 2; i < BarRows; i += 4) s.Play(r + i, ChHat, Note("C-4"), InsClosedHat, b >= 2 ? 18 : 10);
        }
        s.Melody(at.p7, ThemeB, 8, ChBell, InsBell, 48, ChBellEcho);
        for (int b = 8; b < 12; b++) s.Arp(at.p7 + b * BarRows, FindChord(ch[b]), 1, 14 + (b - 8) * 4, 18 + (b - 8) * 4);
        s.Play(at.p7 + 128, ChRiser, Note("C-3"), InsRiser, 44);
        for (int i = 0; i < 16; i++) s.Play(at.p7 + 176 + i, ChSnare, Note("C-4"), InsSnare, 18 + i * 2);
    }
    // Part 8: the last full chorus; flashes on the snares.
    {
        const char* ch[10] = {"Am", "F", "C", "G", "Am", "F", "Dm", "E", "F", "E"};
        PadProgression(s, at.p8, ch, 10, 42);
        Crash(s, at.p8, 60);
        Crash(s, at.p8 + 64, 48);
        Crash(s, at.p8 + 128, 44);
        FourOnTheFloor(s, at.p8, 10, 64);
        Backbeat(s, at.p8, 10, 56);
        Fills(s, at.p8, 8, 50);
        Pump(s, at.p8, 10, 48);
        Hats(s, at.p8, 10, 30, true, true);
        for (int b = 0; b < 10; b++) BassOffbeat(s, at.p8 + b * BarRows, FindChord(ch[b]), 56);
        for (int b = 0; b < 10; b++) s.Arp(at.p8 + b * BarRows, FindChord(ch[b]), 1, 24, 24);
        s.Melody(at.p8, ThemeA, 8, ChLead, InsLead, 58, ChLeadEcho);
        s.Melody(at.p8, ThemeA, 8, ChBell, InsBell, 40, ChBellEcho, 0, ch);
        const char* coda[2] = {"A-5 - - - G-5 - F-5 -", "E-5 - - - D-5 - B-4 -"};
        s.Melody(at.p8 + 128, coda, 2, ChLead, InsLead, 54, ChLeadEcho);
        for (int b = 0; b < 10; b++) {
            s.Sync(at.p8 + b * BarRows + 4, 1);
            s.Sync(at.p8 + b * BarRows + 12, 1);
        }
    }
    // Part 9: the theme thins out to the last hit; steady flashes every
    // second beat. After the hit the pad fades to silence, and the show ends
    // there, with the music's last sound.
    {
        const char* ch[4] = {"Am", "F", "C", "G"};
        PadProgression(s, at.p9, ch, 4, 36);
        s.Release(at.p9, ChLead);
        s.Release(at.p9 + 2, ChLeadEcho);
        for (int r = 0; r < 64; r += 8) s.Play(at.p9 + r, ChKick, Note("C-4"), InsKick, 50 - r / 3);
        for (int b = 0; b < 4; b++) BassLong(s, at.p9 + b * BarRows, FindChord(ch[b]), 34);
        s.Melody(at.p9, ThemeA, 2, ChBell, InsBell, 34, ChBellEcho);
        const char* last[2] = {"G-5 - - - E-5 - - -", "D-5 - - - B-4 - - -"};
        s.Melody(at.p9 + 32, last, 2, ChBell, InsBell, 26, ChBellEcho);
        // The last hit, then its echoes.
        int hit = at.p9 + 64;
        s.PadChord(hit, FindChord("Am"), 48);
        s.Play(hit, ChKick, Note("C-4"), InsKick, 64);
        Crash(s, hit, 56);
        s.Play(hit, ChBass, Note("A-2"), InsBass, 52);
        s.Play(hit, ChBell, Note("A-4"), InsBell, 50);
        s.Play(hit + 3, ChBellEcho, Note("A-4"), InsBell, 20);
        s.Play(hit, ChLead, Note("E-5"), InsLead, 36);
        s.Release(hit + 12, ChLead);
        for (int r = 8; r < 32; r += 8) s.Play(hit + r, ChKick, Note("C-4"), InsKick, 34 - r);
        s.Release(hit + 16, ChBass);
        for (int r = 8; r < 96; r += 8) s.Sync(at.p9 + r, 1);
        // The pad fades by the same number of decibels every row, which the
        // ear hears as an even fade, down to nothing on the last row.
        const int fade = at.showEnd - (hit + 8);
        for (int r = 0; r < fade; r++) {
            int volume = (int)(48.0 * Pow(10.0, -1.7 * (r + 1) / fade));
            for (int v = 0; v < 3; v++) s.Volume(hit + 8 + r, ChPad1 + v, volume);
        }
        s.PadRelease(at.showEnd);
    }
    // Value 0: the start of each of the nine parts, and the end of the show.
    const int starts[10] = {at.p1, at.p2, at.p3, at.p4, at.p5, at.p6, at.p7, at.p8, at.p9, at.showEnd};
    for (int r : starts) s.Sync(r, 0);
}

}  // namespace

XMModule ComposeSoundtrack() {
    Plan at;
    Song song(at.end);
    Compose(song, at);

    XMModule m;
    m.name = "Talvren";
    m.channels = ChannelCount;
    m.speed = 6;
    m.bpm = 125;
    m.instruments = MakeSoundtrackInstruments();
    // Cut each section into 64-row patterns and a shorter remainder.
    const int bounds[] = {at.intro, at.p1, at.p2, at.p3, at.p4, at.p5, at.p6, at.p7, at.p8, at.p9, at.showEnd, at.end};
    for (size_t i = 0; i + 1 < sizeof(bounds) / sizeof(bounds[0]); i++) {
        for (int r = bounds[i]; r < bounds[i + 1]; r += 64) {
            int rows = bounds[i + 1] - r < 64 ? bounds[i + 1] - r : 64;
            XMPattern p(rows, ChannelCount);
            for (int y = 0; y < rows; y++)
                for (int c = 0; c < ChannelCount; c++) p.At(y, c) = song.At(r + y, c);
            m.orders.push_back((uint8_t)m.patterns.size());
            m.patterns.push_back(p);
        }
    }
    return m;
}

void MakeSoundtrack(ContentPack& pack) { pack.Add("demo03b.xm", WriteXM(ComposeSoundtrack())); }
