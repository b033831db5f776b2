// Part 5: the greetings scroll with the horizontal smear.
// Not built yet: draws nothing.
#include "parts/parts.h"

void Part5Init() {}
void Part5Render() {}
void Part5Sync(int) {}
