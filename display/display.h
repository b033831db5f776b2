// Shows the 32-bit Screen fullscreen (or in a window), scaled to fit with
// the 4:3 frame letterboxed, converted to the window's native pixel layout.
// The display window carries the only input: Escape or closing the window
// closes the display and ends the process at once with status 0; other keys
// are kept for the demo only when it asks (keepKeys). In a web
// page (inPage) the process stays: the request is only noted in
// quitRequested, and the browser's entry ends the show itself.
#pragma once
#include <cstdint>

#include "display/convert.h"

// 1 on success, 0 on failure (DisplayError() then says why).
int OpenDisplay(const char* title, int width, int height, int windowed = 0);
// Pumps the window's events and presents one frame; a frame is dropped while
// the window is inactive (minimised or without focus). Returns 1 when the
// frame was presented or dropped, 0 when the frame could not be drawn.
int UpdateDisplay(const uint32_t* pixels);
// Handles the window's waiting events (Escape, close, focus) without
// presenting; start-up calls it between the parts' loads so that Escape works
// while the loading image shows.
void PumpDisplayEvents();
// The oldest key press kept since the last call (an SDL key code), or 0.
// Keys are kept only while Display.keepKeys is 1; Escape is never kept.
int TakeKeyPress();
// Releases everything OpenDisplay acquired and restores the desktop.
void CloseDisplay();
const char* DisplayError();

// The texture format to stream frames in for a window whose native SDL
// pixel format is native: native itself when a converter serves it, else
// ARGB8888. Sets Display.converter and Display.formatName to match.
uint32_t ChooseTextureFormat(uint32_t native);

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// Everything the display keeps, in one place.
struct DisplayState {
    int active = 0;                     // 1 while frames are shown (focused, not minimised)
    PixelConverter converter = nullptr; // Screen words to the window's pixel layout
    const char* formatName = "";        // SDL's name of that layout, for diagnostics
    int width = 0, height = 0;          // the Screen's size, the frame texture's size
    SDL_Window* window = nullptr;       // the display window, null while closed
    SDL_Renderer* renderer = nullptr;   // scales the texture to the window, letterboxed
    SDL_Texture* texture = nullptr;     // the converted frame, streamed each present
    char errorText[512] = "";           // why OpenDisplay failed
    int inPage = 0;                     // 1: a canvas in a web page: Escape or closing only sets
                                        //   quitRequested, and focus does not stop frames (the
                                        //   browser stops calling while the page is hidden)
    int quitRequested = 0;              // 1 once Escape or closing asked to end (inPage)
    int keepKeys = 0;                   // 1: other keys pressed are kept for TakeKeyPress
                                        //   (the demo's development keys); 0: ignored
    int keys[16] = {};                  // kept key presses (SDL key codes), oldest first
    int keyCount = 0;                   // how many keys holds
};
extern DisplayState Display;

