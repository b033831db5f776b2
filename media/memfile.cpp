#include "media/memfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void ReadMem(MemFile& file, void* dest, int count, int& got) {
    got = 0;
    if (count <= 0 || !file.data || file.pos >= file.size) return;
    int available = file.size - file.pos;
    got = count < available ? count : available;
    memcpy(dest, file.data + file.pos, (size_t)got);
    file.pos += got;
}

int ReadMemLine(MemFile& file, char* buffer, int count, int& length) {
    length = 0;
    if (count <= 0) return 0;
    int got = 0;
    ReadMem(file, buffer, count, got);
    const void* lf = memchr(buffer, '\n', (size_t)got);
    if (!lf) {
        // Either the last line has no line feed or a line is longer than the
        // buffer; both are broken content, never silently cut.
        printf("ReadMemLine error!\n");
        printf("'%s': a line has no line feed within %d bytes\n", file.name, count);
        fflush(stdout);
        if (count > 0) buffer[0] = 0;
        file.pos -= got;
        return 0;
    }
    int i = (int)((const char*)lf - buffer);
    // CR LF loses its CR; a bare LF keeps the character before it.
    if (i > 0 && buffer[i - 1] == '\r')
        buffer[i - 1] = 0;
    else
        buffer[i] = 0;
    file.pos = file.pos - got + i + 1;
    length = i;
    return 1;
}

void FreeMemFile(MemFile& file) {
    free(file.data);
    file.data = nullptr;
    file.size = 0;
    file.pos = 0;
}

const char* FileFaultText(int fault) {
    switch (fault) {
        case FILE_FAULT_NOT_FOUND: return "not found";
        case FILE_FAULT_REFUSED: return "its name is refused";
        case FILE_FAULT_SKIPPED: return "the file cannot be used";
        case FILE_FAULT_DAMAGED: return "damaged in the archive";
        case FILE_FAULT_TOO_LARGE: return "too large to load";
        case FILE_FAULT_NO_MEMORY: return "out of memory";
        default: return "missing or empty";
    }
}
