// vormark-inspect: loads content files through the program's own loaders and
// prints what they hold. Each inspector prints one summary block for its file
// and returns 0, or prints the loader's error and returns non-zero.
#pragma once

int InspectPNG(const char* path);
int InspectXM(const char* path);
int InspectLWO2(const char* path);
int InspectMotion(const char* path);
int InspectXML(const char* path);

#include "media/memfile.h"
// Reads a file given by any path (not only the short names the data pack
// serves) into a MemFile whose name is the path's last 31 characters.
MemFile ReadWholeFile(const char* path);
