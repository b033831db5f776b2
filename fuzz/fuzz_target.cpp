// One libFuzzer target; FUZZ_ENTRY names the entry of fuzz_entries.h that
// this executable drives (set per target by fuzz/CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = getenv("VORMARK_FUZZ_SCRATCH")) SetFuzzScratchDir(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FUZZ_ENTRY(data, size);
}
