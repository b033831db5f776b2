/*
 * Writes an error to stderr, then shows it in an SDL box if boxes are enabled and a display is
 * named.
 */
#include "driver/msgbox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

// 0 keeps messages on stderr only.
int MessageBoxesEnabled = 1;

// An empty display variable counts as unset; a null caption becomes a space.
void ShowMessageBox(const char* text, const char* caption) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    if (!MessageBoxesEnabled) return;
    const char* x11 = getenv("DISPLAY");
    const char* wl = getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wl || !*wl)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : " ", text, nullptr);
}
