// The start-up dialog's window life: two borderless SDL windows sharing one
// OpenGL 2 context, each with its own Dear ImGui context; opening them,
// routing each event to our handling or to the widgets of its window,
// presenting, and closing everything again so that the display can open its
// own window afterwards. The rest of the dialog is listed in dialog_ui.h.
//
// Index of this file
//   Opening and closing a window   OpenWindow, StartImGui, StopImGui, UploadPicture, Centre
//   Presenting and events          Present, EventWindow, Fail
//   The dialog's loop              RunStartupDialog, StartupDialogStep, CloseStartupDialog
//   Without Dear ImGui             the same three, keeping the defaults
#include <SDL.h>

#include <cstdio>
#include <initializer_list>

#include "base/env_flag.h"
#include "driver/demo.h"
#include "driver/dialog.h"

#if __has_include("imgui.h")
#include "backends/imgui_impl_opengl2.h"
#include "backends/imgui_impl_sdl.h"
#include "driver/dialog_art.h"
#include "driver/dialog_ui.h"

using namespace dialog_ui;

DialogWindowsState dialog_ui::DialogWindows;

namespace {

//---- Opening and closing a window ----

bool OpenWindow(DialogWindow& w, const char* title, int width, int height) {
    w.width = width;
    w.height = height;
    w.window = SDL_CreateWindow(title, 0, 0, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    return w.window != nullptr;
}

bool StartImGui(DialogWindow& w) {
    w.imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(w.imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    StyleClassic();
    AddDialogFonts(w);
    return ImGui_ImplSDL2_InitForOpenGL(w.window, DialogWindows.glContext) && ImGui_ImplOpenGL2_Init();
}

void StopImGui(DialogWindow& w) {
    if (!w.imgui) return;
    ImGui::SetCurrentContext(w.imgui);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(w.imgui);
    w.imgui = nullptr;
}

GLuint UploadPicture(const Image& img) {
    if (IsEmpty(img)) return 0;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // 0xAARRGGBB words are B, G, R, A bytes in memory on a little-endian CPU.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 img.pixels);
    return tex;
}

// Moves a window to the middle of the desktop: half the desktop minus half
// the window, in whole pixels.
void Centre(SDL_Window* window) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_SetWindowPosition(window, desktop.w / 2 - w / 2, desktop.h / 2 - h / 2);
}

//---- Presenting and events ----

void Present(const DialogWindow& w, void (*draw)(const DialogWindow&)) {
    SDL_GL_MakeCurrent(w.window, DialogWindows.glContext);
    ImGui::SetCurrentContext(w.imgui);
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    draw(w);
    ImGui::Render();
    glViewport(0, 0, w.width, w.height);
    glClearColor(212 / 255.f, 208 / 255.f, 200 / 255.f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(w.window);
}

// The window an input event belongs to, for handing it to that window's
// widgets; 0 when the event names none.
uint32_t EventWindow(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
    }
}

void Fail(const char* what) {
    fprintf(stderr, "vormark: cannot show the start-up dialog (%s: %s); running with the defaults\n", what,
            SDL_GetError());
    CloseStartupDialog();
}

}  // namespace

//---- The dialog's loop ----

int RunStartupDialog() {
    if (EnvFlag("VORMARK_NO_DIALOG")) return 0;
    ResetStartupDialog();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail("video");
        return 0;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // Window managers keep dialog windows at their own size (a tiling or
    // kiosk manager would otherwise fill the screen with them).
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    bool opened = OpenWindow(DialogWindows.main, "Talvren setup", kMainW, kMainH) &&
                  OpenWindow(DialogWindows.info, "Talvren info", kInfoW, kInfoH);
    SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    if (!opened) {
        Fail("window");
        return 0;
    }
    DialogWindows.glContext = SDL_GL_CreateContext(DialogWindows.main.window);
    if (!DialogWindows.glContext) {
        Fail("OpenGL");
        return 0;
    }
    SDL_GL_SetSwapInterval(0);
    if (!StartImGui(DialogWindows.main) || !StartImGui(DialogWindows.info)) {
        Fail("Dear ImGui");
        return 0;
    }
    Image logo = MakeDialogLogoArt(), side = MakeDialogSideArt();
    SDL_GL_MakeCurrent(DialogWindows.main.window, DialogWindows.glContext);
    DialogWindows.logoTexture = UploadPicture(logo);
    DialogWindows.sideTexture = UploadPicture(side);
    FreeImage(logo);
    FreeImage(side);

    Dialog.mainWindowId = SDL_GetWindowID(DialogWindows.main.window);
    Dialog.infoWindowId = SDL_GetWindowID(DialogWindows.info.window);
    Centre(DialogWindows.info.window);
    Centre(DialogWindows.main.window);
    SDL_ShowWindow(DialogWindows.main.window);
    SDL_RaiseWindow(DialogWindows.main.window);
    DialogWindows.infoShown = false;
    return 1;
}

int StartupDialogStep() {
    if (!DialogWindows.main.window) return 0;
    SDL_Event e;
    while (!Dialog.quitPosted && SDL_PollEvent(&e)) {
        if (StartupDialogProc(e)) continue;
        uint32_t id = EventWindow(e);
        DialogWindow* target = id == Dialog.infoWindowId ? &DialogWindows.info : id == Dialog.mainWindowId ? &DialogWindows.main : nullptr;
        if (!target) continue;
        ImGui::SetCurrentContext(target->imgui);
        ImGui_ImplSDL2_ProcessEvent(&e);
    }
    if (Dialog.quitPosted) return 0;

    if (Dialog.infoVisible && !DialogWindows.infoShown) {
        SDL_ShowWindow(DialogWindows.info.window);
        SDL_RaiseWindow(DialogWindows.info.window);
        DialogWindows.infoShown = true;
    } else if (!Dialog.infoVisible && DialogWindows.infoShown) {
        SDL_HideWindow(DialogWindows.info.window);
        SDL_RaiseWindow(DialogWindows.main.window);
        DialogWindows.infoShown = false;
    }
    Present(DialogWindows.main, DrawMain);
    if (DialogWindows.infoShown) Present(DialogWindows.info, DrawInfo);
    SDL_Delay(15);
    return !Dialog.quitPosted;
}

void CloseStartupDialog() {
    if (DialogWindows.glContext && DialogWindows.main.window) SDL_GL_MakeCurrent(DialogWindows.main.window, DialogWindows.glContext);
    StopImGui(DialogWindows.main);
    StopImGui(DialogWindows.info);
    if (DialogWindows.logoTexture) glDeleteTextures(1, &DialogWindows.logoTexture);
    if (DialogWindows.sideTexture) glDeleteTextures(1, &DialogWindows.sideTexture);
    DialogWindows.logoTexture = DialogWindows.sideTexture = 0;
    if (DialogWindows.glContext) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(DialogWindows.glContext);
        DialogWindows.glContext = nullptr;
    }
    for (DialogWindow* w : {&DialogWindows.info, &DialogWindows.main}) {
        if (w->window) SDL_DestroyWindow(w->window);
        *w = DialogWindow();
    }
    DialogWindows.infoShown = false;
    // When the demo goes on, the video system itself stays up for the display,
    // which starts it again (SDL counts the starts): shutting it down and
    // restarting it after our GL context left the display's OpenGL renderer
    // presenting only black frames with Mesa on X11. On Exit nothing follows,
    // so SDL is shut down completely (it also releases its D-Bus connection).
    if (ExitRequested) SDL_Quit();
}

//---- Without Dear ImGui ----

#else  // built without Dear ImGui: no dialog, the defaults stand

int RunStartupDialog() {
    if (!EnvFlag("VORMARK_NO_DIALOG"))
        fprintf(stderr, "vormark: built without Dear ImGui; no start-up dialog, running with the defaults\n");
    return 0;
}
int StartupDialogStep() { return 0; }
void CloseStartupDialog() {}

#endif
