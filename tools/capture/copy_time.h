// The yardstick of the frame-time table (--stats): one memcpy of a whole
// frame, so that a part's draw time reads as a multiple of the cheapest
// thing a frame can cost, on any machine.
#pragma once

// The least of several timed copies of a width x height frame of 32-bit
// pixels, in milliseconds (the copies run warm, as the frames do).
double FrameCopyMs(int width, int height);
