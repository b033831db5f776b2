#include "base/msgbox.h"

#include <SDL.h>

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
    const char* x11 = getenv("DISPLAY");
    const char* wl = getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wl || !*wl)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : " ", text, nullptr);
}
