// A whole file held in memory, read sequentially with ReadMem / ReadMemLine.
// MemFile is a small value record: copies share the data block, and the
// consumer that finishes with the file frees it (FreeMemFile).
#pragma once

struct MemFile {
    char name[32] = {};          // the name asked for, NUL-terminated
    unsigned char* data = nullptr;  // malloc'd block of size bytes, or null
    int size = 0;                // 0 when the file was not found
    int pos = 0;                 // read position
};

// Copies up to count bytes from the read position into dest; got receives
// the number copied (0 at the end of the data).
void ReadMem(MemFile& file, void* dest, int count, int& got);

// Reads one line ending in LF (CR LF or bare LF) into buffer, which holds
// count bytes; the line is NUL-terminated without its line end and length
// receives the index of the LF (the number of bytes consumed minus one).
// Returns 1 on success. A line without a line feed within count bytes is
// a content error: the message "ReadMemLine error!" and the file's name are
// printed and 0 is returned, so the caller can stop with a failure status.
int ReadMemLine(MemFile& file, char* buffer, int count, int& length);

// Frees the data block (no-op for an empty file) and resets the record.
void FreeMemFile(MemFile& file);
