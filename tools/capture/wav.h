// A 16-bit stereo PCM WAV writer.
#pragma once
#include <cstddef>
#include <cstdint>

bool WriteWav(const char* path, const int16_t* stereo, size_t sampleFrames, int sampleRate);
