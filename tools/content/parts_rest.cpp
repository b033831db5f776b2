// Content of parts 5 to 8: not made yet.
#include "tools/content/content.h"

void MakeRemainingPartsContent(ContentPack&) {}
