#include "driver/xm_sync.h"

#include <cstring>

static int U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
static uint32_t U32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

const std::vector<uint8_t>* XMSyncTable::Row(int pattern, int row) const {
    if (pattern < 0 || pattern >= (int)values.size()) return nullptr;
    if (row < 0 || row >= (int)values[pattern].size()) return nullptr;
    return &values[pattern][row];
}

namespace {
// Flow commands of one row: the last Bxx / Dxx of the row wins, as in FT2.
struct RowFlow {
    int jump = -1;   // order to jump to
    int brk = -1;    // row to break to in the next (or jumped-to) pattern
};
}  // namespace

// Decodes one pattern's packed cells. Data that ends before the last cell
// leaves the remaining cells empty, as players do.
static void ReadPattern(uint8_t* data, int dataSize, int rows, int channels,
                        std::vector<std::vector<uint8_t>>& syncs, std::vector<RowFlow>& flow) {
    syncs.assign(rows, {});
    flow.assign(rows, {});
    int p = 0;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < channels; c++) {
            if (p >= dataSize) return;
            int flags = data[p];
            // Offsets of the effect type and parameter bytes of this cell.
            int typeAt = -1, paramAt = -1;
            if (flags & 0x80) {
                p++;
                if (flags & 0x01) p++;
                if (flags & 0x02) p++;
                if (flags & 0x04) p++;
                if (flags & 0x08) typeAt = p++;
                if (flags & 0x10) paramAt = p++;
            } else {
                typeAt = p + 3;
                paramAt = p + 4;
                p += 5;
            }
            if (typeAt >= dataSize) typeAt = -1;
            if (paramAt >= dataSize) paramAt = -1;
            int type = typeAt >= 0 ? data[typeAt] : 0;
            int param = paramAt >= 0 ? data[paramAt] : 0;
            if (type == 0x0E && (param >> 4) == 8) {
                syncs[r].push_back((uint8_t)(param & 15));
                data[typeAt] = 0;
                data[paramAt] = 0;
            } else if (type == 0x0B) {
                flow[r].jump = param;
            } else if (type == 0x0D) {
                flow[r].brk = (param >> 4) * 10 + (param & 15);
            }
        }
    }
}

// Walks the instruments after the patterns (from offset p) to find how many
// bytes their headers and sample data call for past the end of the file.
// Headers that make no sense stop the walk without a verdict: the player
// decides what to make of them.
static void MeasureInstruments(const uint8_t* bytes, int size, size_t p, int instruments,
                               XMSyncTable& table) {
    const uint64_t end = (uint64_t)size;
    uint64_t at = p;
    auto cut = [&](uint64_t need, int exact) {
        table.missingBytes = (int64_t)(need - end);
        table.missingExact = exact;
    };
    for (int i = 0; i < instruments && i < 256; i++) {
        if (at + 29 > end) return cut(at + 29, 0);
        uint64_t headerSize = U32(bytes + at);
        int samples = U16(bytes + at + 27);
        if (headerSize < 29 || headerSize > 4096 || samples > 16) return;
        if (samples == 0) {
            at += headerSize;
            continue;
        }
        if (at + 33 > end) return cut(at + 33, 0);
        uint64_t sampleHeader = U32(bytes + at + 29);
        if (sampleHeader == 0) sampleHeader = 40;
        if (sampleHeader < 4 || sampleHeader > 4096) return;
        uint64_t headers = at + headerSize;
        uint64_t data = 0;
        for (int s = 0; s < samples; s++) {
            uint64_t h = headers + (uint64_t)s * sampleHeader;
            if (h + sampleHeader > end) return cut(headers + (uint64_t)samples * sampleHeader, 0);
            data += U32(bytes + h);
        }
        at = headers + (uint64_t)samples * sampleHeader + data;
        if (at > end) return cut(at, i + 1 == instruments);
    }
    if (at > end) cut(at, 1);
}

int ReadXMSyncs(uint8_t* bytes, int size, XMSyncTable& table, const char** error) {
    table = XMSyncTable();
    const char* dummy;
    if (!error) error = &dummy;
    if (!bytes || size < 80 + 1 || memcmp(bytes, "Extended Module: ", 17) != 0) {
        *error = "not an XM module";
        return 0;
    }
    uint32_t headerSize = U32(bytes + 60);
    int songLength = U16(bytes + 64);
    int channels = U16(bytes + 68);
    int patterns = U16(bytes + 70);
    table.speed = U16(bytes + 76);
    table.bpm = U16(bytes + 78);
    if (headerSize < 20 || headerSize > (uint32_t)size - 60) {
        *error = "bad header size";
        return 0;
    }
    if (channels < 1 || channels > 64) {
        *error = "bad channel count";
        return 0;
    }
    if (patterns > 256 || songLength < 1 || songLength > 256) {
        *error = "bad order list or pattern count";
        return 0;
    }
    // The order table lies inside the header; a short header cuts it.
    int orderBytes = (int)headerSize - 20;
    if (songLength > orderBytes) {
        *error = "order list longer than the header";
        return 0;
    }
    table.channels = channels;
    table.songLength = songLength;
    table.orders.assign(bytes + 80, bytes + 80 + songLength);

    std::vector<std::vector<RowFlow>> flows(patterns);
    table.values.resize(patterns);
    table.patternRows.resize(patterns);
    size_t p = 60 + (size_t)headerSize;
    for (int i = 0; i < patterns; i++) {
        if (p + 9 > (size_t)size) {
            *error = "file ends inside the patterns";
            return 0;
        }
        uint32_t length = U32(bytes + p);
        int rows = U16(bytes + p + 5);
        int dataSize = U16(bytes + p + 7);
        if (length < 9 || rows < 1 || rows > 256 || p + length + (size_t)dataSize > (size_t)size) {
            *error = "damaged pattern";
            return 0;
        }
        table.patternRows[i] = rows;
        ReadPattern(bytes + p + length, dataSize, rows, channels, table.values[i], flows[i]);
        p += length + (size_t)dataSize;
    }

    MeasureInstruments(bytes, size, p, U16(bytes + 72), table);

    // Walk the song. A pattern number the file does not hold plays as 64
    // empty rows.
    std::vector<uint8_t> seen(256 * 256, 0);
    int pos = 0, row = 0;
    while (pos < songLength) {
        int pat = table.orders[pos];
        int rows = pat < patterns ? table.patternRows[pat] : 64;
        if (row >= rows) row = 0;
        if (seen[pos * 256 + row]) break;
        seen[pos * 256 + row] = 1;
        RowFlow f;
        if (pat < patterns) {
            for (uint8_t v : table.values[pat][row]) table.played.push_back({pos, pat, row, v});
            f = flows[pat][row];
        }
        if (f.jump >= 0) {
            pos = f.jump;
            row = f.brk >= 0 ? f.brk : 0;
        } else if (f.brk >= 0) {
            pos++;
            row = f.brk;
        } else if (++row >= rows) {
            pos++;
            row = 0;
        }
    }
    return 1;
}
