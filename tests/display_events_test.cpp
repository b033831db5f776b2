// The display's input in its two homes: on the desktop, Escape or closing the
// window ends the process at once with status 0 and losing focus stops the
// frames; in a web page (Display.inPage) the request is only noted in
// quitRequested, for the browser's entry to end the show, and focus does not
// matter. The window is one of SDL's dummy video driver, so no display is
// needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "display/display.h"
#include "tests/test_util.h"

namespace {

struct DisplayEvents : testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Display = DisplayState();
        Display.window = SDL_CreateWindow("display events", 0, 0, 64, 48, 0);
        ASSERT_NE(Display.window, nullptr) << SDL_GetError();
        Display.active = 1;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        if (Display.window) SDL_DestroyWindow(Display.window);
        Display = DisplayState();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("SDL_VIDEODRIVER");
    }
};

SDL_Event Escape() {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    return e;
}

SDL_Event Quit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(Display.window);
    return e;
}

void Send(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    PumpDisplayEvents();
}

struct EndRequest {
    const char* what;
    SDL_Event (*make)();
};
const EndRequest EndRequests[] = {
    {"Escape", Escape},
    {"quit", Quit},
    {"window close", [] { return WindowEvent(SDL_WINDOWEVENT_CLOSE); }},
};

TEST_F(DisplayEvents, OtherKeysEndNothing) {
    Display.inPage = 1;
    SDL_Event e = Escape();
    e.key.keysym.sym = SDLK_SPACE;
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    Send(e);
    EXPECT_EQ(Display.quitRequested, 0);
}

TEST_F(DisplayEvents, FocusStopsFramesOnlyOnTheDesktop) {
    const Uint8 away[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN};
    for (Uint8 event : away) {
        Display.inPage = 1;
        Display.active = 1;
        Send(WindowEvent(event));
        EXPECT_EQ(Display.active, 1) << "in a page, window event " << (int)event;
        Display.inPage = 0;
        Send(WindowEvent(event));
        EXPECT_EQ(Display.active, 0) << "on the desktop, window event " << (int)event;
        Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        EXPECT_EQ(Display.active, 1) << "focus back after window event " << (int)event;
    }
}

using DisplayEventsDeathTest = DisplayEvents;

// In a child process, so that a display that ends the process (status 0)
// cannot pass for a finished test: the child ends with 7 only when the
// request was noted and the display is still open.
TEST_F(DisplayEventsDeathTest, InAPageEscapeAndClosingAreOnlyNoted) {
    UseSafeDeathTests();
    for (const EndRequest& r : EndRequests) {
        EXPECT_EXIT(
            {
                Display.inPage = 1;
                Display.quitRequested = 0;
                Send(r.make());
                exit(Display.quitRequested == 1 && Display.window ? 7 : 8);
            },
            testing::ExitedWithCode(7), "")
            << r.what;
    }
}

TEST_F(DisplayEventsDeathTest, OnTheDesktopEscapeAndClosingEndTheProcess) {
    UseSafeDeathTests();
    for (const EndRequest& r : EndRequests) {
        EXPECT_EXIT(
            {
                Display.inPage = 0;
                Send(r.make());
                fprintf(stderr, "still running\n");
                exit(3);
            },
            testing::ExitedWithCode(0), "")
            << r.what;
    }
}

}  // namespace
