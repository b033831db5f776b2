// In-place smears that pull every pixel towards a centre. Each pixel is
// mixed with the pixel a fixed fraction of its distance nearer the centre;
// the image is walked from the centre outwards in one pass, so the nearer
// pixel has already been mixed itself and the streaks build up recursively.
// The walking order is therefore part of the result.
//
// Mixing P with the nearer pixel Q, per byte: (P * w + Q * (255 - w)) >> 8,
// with w the low 8 bits of the weight. step is the fraction of the distance
// in units of 1/65536; offsets are 16.16 accumulators shifted right by 16
// (floor). Row 0 and column 0 are never changed.
//
// The centre is clamped into the image and step into 0..65536, so that the
// nearer pixel always lies between the pixel and the centre and every read
// stays inside the image.
#pragma once

#include "base/image.h"

// Two-dimensional smear of the Screen towards pixel (cx, cy), four quadrants
// in a fixed order (top-left, top-right, bottom-right, bottom-left).
void RadialZoomBlur(int cx, int cy, int step, int weight);
// Smear of every Screen row towards column cx: left halves, then right halves.
void HorizontalZoomBlur(int cx, int step, int weight);

// The same on any image; the Screen forms call these.
void RadialZoomBlurImage(Image& image, int cx, int cy, int step, int weight);
void HorizontalZoomBlurImage(Image& image, int cx, int step, int weight);
