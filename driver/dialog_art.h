// The start-up dialog's pictures, painted by code (no data files needed).
#pragma once
#include "base/image.h"

constexpr int kDialogLogoWidth = 226, kDialogLogoHeight = 51;
constexpr int kDialogSideWidth = 76, kDialogSideHeight = 200;

// The logo's night-sky band; the dialog sets the group's name over it.
// Opaque 0xFFRRGGBB pixels, the same on every call. The caller frees it.
Image MakeDialogLogoArt();
// The side picture: aurora, ice crystal and frozen ridges.
Image MakeDialogSideArt();
