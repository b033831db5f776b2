/*
 * Gates printf-style output to stderr on one global flag.
 */
#include "base/debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "base/env_flag.h"

// Read once, during static initialisation; later changes to the environment have no effect.
int DebugLogEnabled = EnvFlag("VORMARK_DEBUG");

void DebugLog(const char* format, ...) {
    if (!DebugLogEnabled) return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stderr);
}
