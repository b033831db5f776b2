#include "display/display.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "base/debug_log.h"

DisplayState Display;

static int Fail(const char* what) {
    snprintf(Display.errorText, sizeof(Display.errorText), "%s: %s", what, SDL_GetError());
    return 0;
}

const char* DisplayError() { return Display.errorText; }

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
            Display.converter = c;
            Display.formatName = SDL_GetPixelFormatName(native);
            return native;
        }
    }
    Display.converter = Convert32To32RGB;
    Display.formatName = SDL_GetPixelFormatName(SDL_PIXELFORMAT_ARGB8888);
    return SDL_PIXELFORMAT_ARGB8888;
}

int OpenDisplay(const char* title, int width, int height, int windowed) {
    Display.quitRequested = 0;
    Display.width = width;
    Display.height = height;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("cannot start the video system");
    // Made for OpenGL from the start: otherwise the GL renderer destroys and
    // re-creates the window, and a key or close request sent to the first
    // one is lost.
    Uint32 flags = (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) | SDL_WINDOW_OPENGL;
    Display.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
    if (!Display.window) return Fail("cannot create the display window");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Display.renderer = SDL_CreateRenderer(Display.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!Display.renderer) Display.renderer = SDL_CreateRenderer(Display.window, -1, 0);
    if (!Display.renderer) return Fail("cannot create a renderer for the display window");
    SDL_RenderSetLogicalSize(Display.renderer, width, height);

    Uint32 format = ChooseTextureFormat(SDL_GetWindowPixelFormat(Display.window));
    Display.texture = SDL_CreateTexture(Display.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!Display.texture && format != SDL_PIXELFORMAT_ARGB8888) {
        Display.converter = Convert32To32RGB;
        Display.formatName = SDL_GetPixelFormatName(SDL_PIXELFORMAT_ARGB8888);
        Display.texture = SDL_CreateTexture(Display.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!Display.texture) return Fail("cannot create the frame texture");

    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    SDL_RaiseWindow(Display.window);
    // Active until the window reports that it lost focus or was minimised;
    // without a window manager no focus event may ever arrive.
    Display.active = 1;
    DebugLog("display: %dx%d, %s\n", width, height, Display.formatName);
    return 1;
}

// Ends the process at once, as the viewer asked; output already written is
// flushed so that a pipe reading the demo's log sees all of it. In a page the
// request is only noted: the page goes on and its entry ends the show.
static void EndNow() {
    if (Display.inPage) {
        Display.quitRequested = 1;
        return;
    }
    CloseDisplay();
    fflush(stdout);
    fflush(stderr);
    _Exit(0);
}

void PumpDisplayEvents() {
    if (!Display.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            EndNow();
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE)
                EndNow();
            else if (Display.keepKeys && !e.key.repeat && Display.keyCount < (int)(sizeof(Display.keys) / sizeof(Display.keys[0])))
                Display.keys[Display.keyCount++] = e.key.keysym.sym;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                EndNow();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!Display.inPage) Display.active = 0;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                Display.active = 1;
                break;
            }
            break;
        }
    }
}

int TakeKeyPress() {
    if (Display.keyCount == 0) return 0;
    int key = Display.keys[0];
    for (int i = 1; i < Display.keyCount; i++) Display.keys[i - 1] = Display.keys[i];
    Display.keyCount--;
    return key;
}

int UpdateDisplay(const uint32_t* pixels) {
    PumpDisplayEvents();
    if (!Display.active) {
        SDL_Delay(1);
        return 1;
    }
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Display.texture, nullptr, &dst, &pitch) != 0) return 0;
    ConvertFrame(Display.converter, pixels, Display.width, Display.height, (uint8_t*)dst, pitch);
    SDL_UnlockTexture(Display.texture);
    SDL_SetRenderDrawColor(Display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(Display.renderer);
    SDL_RenderCopy(Display.renderer, Display.texture, nullptr, nullptr);
    SDL_RenderPresent(Display.renderer);
    return 1;
}

void CloseDisplay() {
    if (Display.texture) SDL_DestroyTexture(Display.texture);
    if (Display.renderer) SDL_DestroyRenderer(Display.renderer);
    if (Display.window) SDL_DestroyWindow(Display.window);
    Display.texture = nullptr;
    Display.renderer = nullptr;
    Display.window = nullptr;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}
