#include "base/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

static int EnabledByEnvironment() {
    const char* v = getenv("VORMARK_DEBUG");
    return v && *v && !(v[0] == '0' && v[1] == 0);
}

int DebugLogEnabled = EnabledByEnvironment();

void DebugLog(const char* format, ...) {
    if (!DebugLogEnabled) return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stderr);
}
