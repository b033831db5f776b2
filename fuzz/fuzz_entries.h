// One entry per content loader: feeds arbitrary bytes to the loader the way
// the demo does and releases everything it made. The libFuzzer targets call
// these, and tests/fuzz_regression_test.cpp replays the saved crash inputs
// through the same functions.
#pragma once
#include <cstddef>
#include <cstdint>

// A zip archive made of the bytes: opened as a data pack, every entry it
// lists and a few fixed names loaded.
int FuzzDataPack(const uint8_t* data, size_t size);
// The bytes as a text file read line by line with small and large buffers.
int FuzzMemLine(const uint8_t* data, size_t size);
// The bytes as a PNG file.
int FuzzPNG(const uint8_t* data, size_t size);
// The bytes as an LWO2 mesh bound into a scene.
int FuzzLWO2(const uint8_t* data, size_t size);
// The bytes as a SMOT motion file, then evaluated over a few clocks.
int FuzzMotion(const uint8_t* data, size_t size);
// The bytes as an XML scene description followed by the files it names:
// every "\n@@name\n" starts a file that the data pack serves (see
// SplitBundle). A content error comes back from the loader like any result.
int FuzzSceneXML(const uint8_t* data, size_t size);
// The bytes as an XM module through our sync table reader.
int FuzzXMSync(const uint8_t* data, size_t size);

// Directory for the scratch files some entries write (the archive of
// FuzzDataPack and FuzzSceneXML); /tmp unless set.
void SetFuzzScratchDir(const char* dir);
