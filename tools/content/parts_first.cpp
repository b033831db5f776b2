// Content of parts 1 to 4 (and 9): not made yet.
#include "tools/content/content.h"

void MakeFirstPartsContent(ContentPack&) {}
