#include "base/msgbox.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <SDL.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

int MessageBoxesEnabled = 1;

void ShowMessageBox(const char* text, const char* caption) {
    // "caption: text", unless the text already starts with its caption (as
    // "Error in XML: ..." does) or the caption is blank.
    bool useCaption = caption && *caption && *caption != ' ' &&
                      strncmp(text, caption, strlen(caption)) != 0;
    fprintf(stderr, "%s%s%s\n", useCaption ? caption : "", useCaption ? ": " : "", text);
    fflush(stderr);
    if (!MessageBoxesEnabled) return;
#ifdef _WIN32
    // A desktop is always there. The box waits for OK like the original's
    // did; topmost and brought to the front, so that a fullscreen window
    // cannot hide it while the program waits.
    MessageBoxA(nullptr, text, caption && *caption ? caption : " ",
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
#else
    const char* x11 = getenv("DISPLAY");
    const char* wl = getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wl || !*wl)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : " ", text, nullptr);
#endif
}
