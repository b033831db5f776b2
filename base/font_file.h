// Finding a font file on the machine, for the start-up dialog (which draws
// its text with the system's DejaVu, or Tahoma on Windows) and the content
// generator (which sets the show's texts in DejaVu).
#pragma once
#include <string>

// The full path of the font file `fileName` in `folder`, or when folder is
// null in the usual system font folders: on Windows first %WINDIR%\Fonts,
// then (everywhere; under wine drive Z: is the host's root) the Linux
// folders, Debian's fonts-dejavu-core's /usr/share/fonts/truetype/dejavu
// first. "" when it is nowhere.
std::string FindFontFile(const char* fileName, const char* folder = nullptr);
