#include "display/display.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int DisplayActive = 0;
PixelConverter DisplayConverter = nullptr;
const char* DisplayFormatName = "";

static int displayWidth = 0;
static int displayHeight = 0;
static SDL_Window* window = nullptr;
static SDL_Renderer* renderer = nullptr;
static SDL_Texture* texture = nullptr;
static char errorText[512] = "";

static int Fail(const char* what) {
    snprintf(errorText, sizeof(errorText), "%s: %s", what, SDL_GetError());
    return 0;
}

const char* DisplayError() { return errorText; }

// Picks the converter for the window's native layout; a layout the table does
// not know falls back to ARGB8888, which the renderer converts itself.
uint32_t ChooseTextureFormat(uint32_t native) {
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(native, &bits, &r, &g, &b, &a)) {
        // A 15-bit layout reports 16 bits, as the converter table expects.
        int tableBits = bits == 15 ? 16 : bits;
        PixelConverter c = SelectConverter(tableBits, r, g, b);
        if (c) {
            DisplayConverter = c;
            DisplayFormatName = SDL_GetPixelFormatName(native);
            return native;
        }
    }
    DisplayConverter = Convert32To32RGB;
    DisplayFormatName = SDL_GetPixelFormatName(SDL_PIXELFORMAT_ARGB8888);
    return SDL_PIXELFORMAT_ARGB8888;
}

int OpenDisplay(const char* title, int width, int height, int windowed) {
    displayWidth = width;
    displayHeight = height;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("cannot start the video system");
    // Made for OpenGL from the start: otherwise the GL renderer destroys and
    // re-creates the window, and a key or close request sent to the first
    // one is lost.
    Uint32 flags = (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) | SDL_WINDOW_OPENGL;
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
    if (!window) return Fail("cannot create the display window");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return Fail("cannot create a renderer for the display window");
    SDL_RenderSetLogicalSize(renderer, width, height);

    Uint32 format = ChooseTextureFormat(SDL_GetWindowPixelFormat(window));
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture && format != SDL_PIXELFORMAT_ARGB8888) {
        DisplayConverter = Convert32To32RGB;
        DisplayFormatName = SDL_GetPixelFormatName(SDL_PIXELFORMAT_ARGB8888);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!texture) return Fail("cannot create the frame texture");

    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    SDL_RaiseWindow(window);
    // Active until the window reports that it lost focus or was minimised;
    // without a window manager no focus event may ever arrive.
    DisplayActive = 1;
    if (getenv("VORMARK_DEBUG")) fprintf(stderr, "display: %dx%d, %s\n", width, height, DisplayFormatName);
    return 1;
}

// Ends the process at once, as the viewer asked; output already written is
// flushed so that a pipe reading the demo's log sees all of it.
static void EndNow() {
    CloseDisplay();
    fflush(stdout);
    fflush(stderr);
    _exit(0);
}

void PumpDisplayEvents() {
    if (!window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            EndNow();
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE) EndNow();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                EndNow();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                DisplayActive = 0;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                DisplayActive = 1;
                break;
            }
            break;
        }
    }
}

int UpdateDisplay(const uint32_t* pixels) {
    PumpDisplayEvents();
    if (!DisplayActive) {
        SDL_Delay(1);
        return 1;
    }
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &dst, &pitch) != 0) return 0;
    const uint32_t* src = pixels;
    uint8_t* row = (uint8_t*)dst;
    for (int y = 0; y < displayHeight; y++) {
        DisplayConverter(src, row, displayWidth);
        src += displayWidth;
        row += pitch;
    }
    SDL_UnlockTexture(texture);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    return 1;
}

void CloseDisplay() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}
