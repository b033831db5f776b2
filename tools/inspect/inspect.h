// vormark-inspect: loads content files through the program's own loaders and
// prints what they hold. Each inspector prints one summary block for its file
// and returns 0, or prints the loader's error and returns non-zero.
#pragma once

int InspectPNG(const char* path);
int InspectXM(const char* path);
int InspectLWO2(const char* path);
int InspectMotion(const char* path);
int InspectXML(const char* path);
