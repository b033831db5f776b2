// The development readout: a line of small text (digits, lower-case letters,
// '.', ':', '-' and spaces) on a black box in the top left corner of a
// picture, in a 3x5 pixel font enlarged by a whole factor.
#pragma once
#include "base/image.h"

// Draws text at the top left of image, each font pixel scale x scale.
// Characters the font lacks are drawn as spaces.
void DrawReadout(Image& image, const char* text, int scale);
