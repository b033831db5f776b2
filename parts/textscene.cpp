// Part 7: the scene under the text overlay.
// Not built yet: draws nothing.
#include "parts/parts.h"

void Part7Init() {}
void Part7Render() {}
void Part7Sync(int) {}
