/*
 * Looks the variable up anew on each call; "00" counts as on.
 */
#include "base/env_flag.h"

#include <cstdlib>
#include <cstring>

int EnvFlag(const char* name) {
    const char* v = getenv(name);
    return v && *v && strcmp(v, "0") != 0;
}
