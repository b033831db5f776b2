// The start-up dialog's logic: what Run Demo and Exit write into the globals,
// the information box, and our keyboard and window-close handling.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "driver/demo.h"
#include "driver/dialog.h"
#include "driver/dialog_art.h"

namespace {

// No window is opened in these tests. The two ids only have to differ from each other and from 0,
// the window id a value-initialised event carries.
constexpr uint32_t kMain = 7, kInfo = 9;

// The screen settings and Dialog are globals shared by the whole test program, so the fixture
// saves the settings, gives every test the same start (640x480, sound on, fullscreen, no exit
// asked for) and puts them back afterwards.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown reads these by position, so the order here and the indices there must change
        // together.
        saved = {ScreenWidth, ScreenHeight, SoundEnabled, ExitRequested, WindowedMode};
        ScreenWidth = 640;
        ScreenHeight = 480;
        SoundEnabled = 1;
        ExitRequested = 0;
        WindowedMode = 0;
        // The ids go in before the reset, which keeps them; the first test below holds it to that.
        Dialog.mainWindowId = kMain;
        Dialog.infoWindowId = kInfo;
        ResetStartupDialog();
    }
    void TearDown() override {
        ScreenWidth = saved[0];
        ScreenHeight = saved[1];
        SoundEnabled = saved[2];
        ExitRequested = saved[3];
        WindowedMode = saved[4];
        // Dialog goes back to a default-built value, not to what it held before the test.
        Dialog = StartupDialog();
    }
    std::array<int, 5> saved{};
};

// Everything not set here is zero, including key.state, which then equals SDL_RELEASED. The event
// type alone marks these as presses.
SDL_Event Key(SDL_Keycode sym, uint32_t window) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event Close(uint32_t window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = window;
    return e;
}

// Each control is first moved off the value expected after the reset, so a field the reset forgot
// would show up.
TEST_F(DialogTest, ResetGivesTheStartingControls) {
    Dialog.selected = 4;
    Dialog.sound = 0;
    Dialog.windowed = 1;
    Dialog.infoVisible = 1;
    Dialog.quitPosted = 1;
    ResetStartupDialog();
    EXPECT_EQ(Dialog.selected, 1);
    EXPECT_STREQ(ResolutionItems[Dialog.selected].text, "640x480 32bpp");
    EXPECT_EQ(Dialog.sound, 1);
    EXPECT_EQ(Dialog.windowed, 0);
    EXPECT_EQ(Dialog.infoVisible, 0);
    EXPECT_EQ(Dialog.quitPosted, 0);
    EXPECT_EQ(Dialog.mainWindowId, kMain);  // the windows stay known
    EXPECT_EQ(Dialog.infoWindowId, kInfo);
}

TEST_F(DialogTest, RunDemoUntouchedGives640x480WithSoundFullscreen) {
    ScreenWidth = 1;  // proves Run Demo writes the globals, not that they kept their start
    ScreenHeight = 2;
    SoundEnabled = 0;
    EXPECT_EQ(StartupDialogCommand(DIALOG_RUN_DEMO), 1);
    EXPECT_EQ(ScreenWidth, 640);
    EXPECT_EQ(ScreenHeight, 480);
    EXPECT_EQ(SoundEnabled, 1);
    EXPECT_EQ(WindowedMode, 0);
    EXPECT_EQ(ExitRequested, 0);
    EXPECT_EQ(Dialog.quitPosted, 1);
}

TEST_F(DialogTest, EveryListItemMapsWidthToItsHeight) {
    struct Case {
        const char* text;
        int width, height;
    };
    // The rows must stay in list order, since row i is compared with ResolutionItems[i] and chosen
    // through Dialog.selected = i.
    const Case cases[kResolutionCount] = {
        {"320x240 32bpp", 320, 240},     {"640x480 32bpp", 640, 480},     {"1024x768 32bpp", 1024, 768},
        {"1152x864 32bpp", 1152, 864},   {"1280x1024 32bpp", 1280, 1024},
    };
    for (int i = 0; i < kResolutionCount; i++) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_STREQ(ResolutionItems[i].text, cases[i].text);
        ResetStartupDialog();
        Dialog.selected = i;
        // No row has height 3, so a matching height must have been written by Run Demo. Without
        // this the 640x480 row could pass on the 480 left by SetUp.
        ScreenHeight = 3;
        StartupDialogCommand(DIALOG_RUN_DEMO);
        EXPECT_EQ(ScreenWidth, cases[i].width);
        EXPECT_EQ(ScreenHeight, cases[i].height);
    }
}

// The second argument is the current height, handed back when the width is not in the list: 800
// with 600 gives 600. A listed width overrides it: 1152 with 1 gives 864.
TEST_F(DialogTest, HeightForAnUnlistedWidthKeepsTheHeight) {
    EXPECT_EQ(ScreenHeightForWidth(800, 600), 600);
    EXPECT_EQ(ScreenHeightForWidth(0, 123), 123);
    EXPECT_EQ(ScreenHeightForWidth(1152, 1), 864);
}

// Each command flips its box, sound from 1 to 0 and windowed from 0 to 1, and the globals follow
// only on Run Demo. In the second half sound goes 1, 0, 1, and SoundEnabled, left at 0 by the
// first run, must come back to 1.
TEST_F(DialogTest, SoundAndWindowedBoxesAreTakenOnRunDemo) {
    StartupDialogCommand(DIALOG_SOUND);
    StartupDialogCommand(DIALOG_WINDOWED);
    EXPECT_EQ(SoundEnabled, 1) << "ticking a box alone must not write the globals";
    EXPECT_EQ(WindowedMode, 0);
    StartupDialogCommand(DIALOG_RUN_DEMO);
    EXPECT_EQ(SoundEnabled, 0);
    EXPECT_EQ(WindowedMode, 1);
    ResetStartupDialog();
    StartupDialogCommand(DIALOG_SOUND);
    StartupDialogCommand(DIALOG_SOUND);
    StartupDialogCommand(DIALOG_RUN_DEMO);
    EXPECT_EQ(SoundEnabled, 1);
}

TEST_F(DialogTest, ExitSetsExitRequestedAndLeavesTheChoiceAlone) {
    // Item 0 would give 320x240 and the next line unticks sound, so Exit copying the controls
    // would change the globals checked below.
    Dialog.selected = 0;
    StartupDialogCommand(DIALOG_SOUND);
    EXPECT_EQ(StartupDialogCommand(DIALOG_EXIT), 1);
    EXPECT_EQ(ExitRequested, 1);
    EXPECT_EQ(Dialog.quitPosted, 1);
    EXPECT_EQ(ScreenWidth, 640);
    EXPECT_EQ(ScreenHeight, 480);
    EXPECT_EQ(SoundEnabled, 1);
}

TEST_F(DialogTest, ViewInfoAndOkNeverEndTheDialog) {
    for (int round = 0; round < 3; round++) {
        StartupDialogCommand(DIALOG_VIEW_INFO);
        EXPECT_EQ(Dialog.infoVisible, 1);
        StartupDialogCommand(DIALOG_OK);
        EXPECT_EQ(Dialog.infoVisible, 0);
    }
    EXPECT_EQ(Dialog.quitPosted, 0);
    EXPECT_EQ(ExitRequested, 0);
}

TEST_F(DialogTest, OtherControlsDoNothing) {
    StartupDialog before = Dialog;
    // Ids without an action also return 1, so the result cannot tell them apart from a command
    // that did something. The cast gives the braced list a single element type.
    for (int id : {0, 1, 2, (int)DIALOG_RESOLUTION, 9999}) EXPECT_EQ(StartupDialogCommand(id), 1);
    EXPECT_EQ(Dialog.selected, before.selected);
    EXPECT_EQ(Dialog.sound, before.sound);
    EXPECT_EQ(Dialog.infoVisible, before.infoVisible);
    EXPECT_EQ(Dialog.quitPosted, 0);
    EXPECT_EQ(ExitRequested, 0);
}

TEST_F(DialogTest, EnterInTheDialogRunsTheDemo) {
    EXPECT_EQ(StartupDialogProc(Key(SDLK_RETURN, kMain)), 1);
    EXPECT_EQ(Dialog.quitPosted, 1);
    EXPECT_EQ(ExitRequested, 0);
    EXPECT_EQ(ScreenWidth, 640);
    ResetStartupDialog();
    // The first Enter already left 640 here, so it is cleared to show that the keypad's Enter
    // writes it again.
    ScreenWidth = 0;
    EXPECT_EQ(StartupDialogProc(Key(SDLK_KP_ENTER, kMain)), 1);
    EXPECT_EQ(ScreenWidth, 640);
}

TEST_F(DialogTest, EscapeOrClosingTheDialogIsExit) {
    const SDL_Event exits[] = {Key(SDLK_ESCAPE, kMain), Close(kMain), [] {
                                   SDL_Event q{};
                                   q.type = SDL_QUIT;
                                   return q;
                               }()};
    for (const SDL_Event& e : exits) {
        // The previous event left both the exit request and quitPosted at 1; unless they are
        // cleared, an event that did nothing would pass.
        ExitRequested = 0;
        ResetStartupDialog();
        EXPECT_EQ(StartupDialogProc(e), 1);
        EXPECT_EQ(ExitRequested, 1);
        EXPECT_EQ(Dialog.quitPosted, 1);
    }
}

TEST_F(DialogTest, KeysAndCloseInTheInformationBoxOnlyHideIt) {
    const SDL_Event hides[] = {Key(SDLK_ESCAPE, kInfo), Key(SDLK_RETURN, kInfo), Close(kInfo)};
    for (const SDL_Event& e : hides) {
        // The box is opened again each time because the event before hid it. The same keys end the
        // dialog when sent to the main window, so the window id decides.
        StartupDialogCommand(DIALOG_VIEW_INFO);
        EXPECT_EQ(StartupDialogProc(e), 1);
        EXPECT_EQ(Dialog.infoVisible, 0);
        EXPECT_EQ(Dialog.quitPosted, 0);
        EXPECT_EQ(ExitRequested, 0);
    }
}

TEST_F(DialogTest, ArrowKeysMoveThroughTheListAndStopAtItsEnds) {
    struct Step {
        SDL_Keycode key;
        int selected;
    };
    // The steps build on one another from the starting item 1: Up gives 0, a second Up stays at 0,
    // End jumps to 4 and Down stays there.
    const Step steps[] = {{SDLK_UP, 0}, {SDLK_UP, 0},   {SDLK_DOWN, 1}, {SDLK_END, 4},
                          {SDLK_DOWN, 4}, {SDLK_HOME, 0}, {SDLK_DOWN, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(StartupDialogProc(Key(s.key, kMain)), 1);
        EXPECT_EQ(Dialog.selected, s.selected);
    }
    // The steps end on item 1; one more Up selects item 0, which Enter turns into 320x240.
    StartupDialogProc(Key(SDLK_UP, kMain));
    StartupDialogProc(Key(SDLK_RETURN, kMain));
    EXPECT_EQ(ScreenWidth, 320);
    EXPECT_EQ(ScreenHeight, 240);
}

TEST_F(DialogTest, EnterOrEscapeWithTheListOpenOnlyClosesIt) {
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_ESCAPE}) {
        Dialog.comboOpen = 1;
        EXPECT_EQ(StartupDialogProc(Key(k, kMain)), 1);
        EXPECT_EQ(Dialog.closeCombo, 1);
        EXPECT_EQ(Dialog.quitPosted, 0);
        EXPECT_EQ(ExitRequested, 0);
        // Cleared by hand, or the request left by Return would satisfy the check for Escape.
        Dialog.closeCombo = 0;
    }
}

// A result of 0 means the event was not used up here, against 1 for those handled above. The focus
// event shares its type with a window close, so the handler has to look at the inner event code as
// well.
TEST_F(DialogTest, OtherEventsGoOnToTheWidgets) {
    EXPECT_EQ(StartupDialogProc(Key(SDLK_a, kMain)), 0);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    EXPECT_EQ(StartupDialogProc(move), 0);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_EQ(StartupDialogProc(focus), 0);
    EXPECT_EQ(Dialog.quitPosted, 0);
}

TEST(DialogArt, PicturesHaveTheirSizesAreOpaqueAndRepeatable) {
    struct Case {
        Image (*make)();
        int width, height;
    };
    const Case cases[] = {{MakeDialogLogoArt, 226, 51}, {MakeDialogSideArt, 76, 200}};
    for (const Case& c : cases) {
        // Two separate pictures from the same maker, compared pixel by pixel below, show that the
        // art does not vary from call to call. Each has its own pixels to free.
        Image a = c.make(), b = c.make();
        ASSERT_EQ(a.width, c.width);
        ASSERT_EQ(a.height, c.height);
        ASSERT_EQ(b.width, c.width);
        std::set<uint32_t> colours;
        for (int i = 0; i < a.width * a.height; i++) {
            // The top byte is alpha. ASSERT stops at the first bad pixel instead of reporting
            // thousands.
            ASSERT_EQ(a.pixels[i] >> 24, 0xFFu) << "pixel " << i << " is not opaque";
            ASSERT_EQ(a.pixels[i], b.pixels[i]) << "pixel " << i << " differs between runs";
            colours.insert(a.pixels[i]);
        }
        EXPECT_GT(colours.size(), 300u) << "a picture, not a flat fill";
        FreeImage(a);
        FreeImage(b);
    }
}

}  // namespace
