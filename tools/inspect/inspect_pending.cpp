// Inspectors whose loaders are not built yet. Each moves to its own file
// (inspect_xm.cpp, inspect_scene.cpp) when its loader lands.
#include <cstdio>

#include "tools/inspect/inspect.h"

[[maybe_unused]] static int NotYet(const char* kind) {
    printf("  error: %s files cannot be inspected yet\n", kind);
    return 1;
}

