// A whole file held in memory, read sequentially with ReadMem / ReadMemLine.
// MemFile is a small value record: copies share the data block, and the
// consumer that finishes with the file frees it (FreeMemFile).
#pragma once

// Why a load gave no data, when the loader (DataPack::Load) has already
// said so on stderr: a consumer of the empty file then adds no line of its
// own, which would call it missing ("missing or empty") when it was damaged
// or did not fit in memory.
enum FileFault {
    FILE_FAULT_NONE = 0,    // data, or none with nothing said (an empty file; not found without a pack)
    FILE_FAULT_NOT_FOUND,   // "File NAME not found!"
    FILE_FAULT_REFUSED,     // the name was refused (too long, or outside the content)
    FILE_FAULT_SKIPPED,     // a loose file of that name could not be used ("File NAME is skipped: ...")
    FILE_FAULT_DAMAGED,     // the pack's entry could not be read or failed its CRC
    FILE_FAULT_TOO_LARGE,   // the pack's entry is over the size limit
    FILE_FAULT_NO_MEMORY,   // the data did not fit in memory
};

struct MemFile {
    char name[32] = {};          // the name asked for, NUL-terminated
    unsigned char* data = nullptr;  // malloc'd block of size bytes, or null
    int size = 0;                // 0 when the file was not found
    int pos = 0;                 // read position
    int fault = FILE_FAULT_NONE;  // a FileFault: why there is no data, once said
};

// A few words for a FileFault, for a consumer's own reason text ("missing
// or empty" for FILE_FAULT_NONE).
const char* FileFaultText(int fault);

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
