// Inside the start-up dialog's windows (not for the rest of the program):
// what the window files share. The dialog is drawn with Dear ImGui on SDL2 +
// OpenGL 2, in the classic grey dialog look; its pieces live by concern:
//
//   dialog.cpp          the controls' state, the commands, our key and close handling
//   dialog_look.cpp     colours, the ImGui style, the fonts
//   dialog_widgets.cpp  the classic widgets: bevels, buttons, check box, list, logo
//   dialog_layout.cpp   where each control sits in the two windows
//   dialog_window.cpp   window life: open, route events, present, close
//
// Only built with Dear ImGui (dialog_window.cpp has the fallback without it).
#pragma once
#if __has_include("imgui.h")
#include <SDL.h>
#include <SDL_opengl.h>

#include "imgui.h"

// The pieces below are the dialog windows' own; their short names stay in
// this namespace.
namespace dialog_ui {

// One of the two borderless windows, with its own ImGui context.
struct DialogWindow {
    SDL_Window* window = nullptr;  // the SDL window, null while closed
    ImGuiContext* imgui = nullptr; // its ImGui context (fonts, draw state)
    int width = 0, height = 0;     // its size in pixels
    ImFont* text = nullptr;        // the dialog's text
    ImFont* bold = nullptr;        // headings
    ImFont* logo = nullptr;        // the word on the logo
    ImFont* small = nullptr;       // the production's name on the logo
};

// Everything the dialog's windows keep, in one place.
struct DialogWindowsState {
    DialogWindow main;                // the dialog, 363x237
    DialogWindow info;                // the information box, 297x301
    SDL_GLContext glContext = nullptr;// one OpenGL context shared by both windows
    GLuint logoTexture = 0;           // the logo's night band, 0 when not uploaded
    GLuint sideTexture = 0;           // the side picture, 0 when not uploaded
    bool infoShown = false;           // the information box's window is shown
};
extern DialogWindowsState DialogWindows;

// Layout in pixels follows the classic dialog's units at 1.5 x 1.625 pixels
// per unit.
constexpr int kMainW = 363, kMainH = 237;
constexpr int kInfoW = 297, kInfoH = 301;

// ---- Look (dialog_look.cpp) ----

// Classic 3D colours.
constexpr ImU32 kFace = IM_COL32(212, 208, 200, 255);  // dialog background, RGB (212, 208, 200)
constexpr ImU32 kHilight = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kShadow = IM_COL32(128, 128, 128, 255);
constexpr ImU32 kDark = IM_COL32(64, 64, 64, 255);
constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kNavy = IM_COL32(10, 36, 106, 255);

// The current ImGui context's style: square, flat, grey, black text.
void StyleClassic();
// Loads the window's four fonts into the current ImGui context.
void AddDialogFonts(DialogWindow& w);

// ---- Widgets (dialog_widgets.cpp), drawn on the current ImGui window ----

ImVec2 At(float x, float y);  // a point of the current window, in its pixels
void HLine(ImDrawList* dl, float x0, float x1, float y, ImU32 c);
void VLine(ImDrawList* dl, float x, float y0, float y1, ImU32 c);
void Raised(ImDrawList* dl, ImVec2 a, ImVec2 b);  // a raised bevel around [a, b)
void Sunken(ImDrawList* dl, ImVec2 a, ImVec2 b);  // a sunken bevel around [a, b)
void TextAt(ImDrawList* dl, ImFont* font, ImVec2 p, ImU32 colour, const char* text);
ImVec2 TextSize(ImFont* font, const char* text);
// A push button; `isDefault` adds the black frame of the default button.
// Returns true when clicked.
bool ClassicButton(const DialogWindow& w, const char* label, float x, float y, float width, float height,
                   bool isDefault);
// An automatic check box. Returns true when clicked.
bool ClassicCheckBox(const DialogWindow& w, const char* label, float x, float y, bool ticked);
// The drop-down resolution list; reads and sets Dialog.selected and
// Dialog.comboOpen, honours Dialog.closeCombo.
void ResolutionList(const DialogWindow& w, float x, float y, float width);
// The logo with the group's name over the night band.
void Logo(const DialogWindow& w, float x, float y);
// The thin border of a borderless popup dialog.
void WindowFrame(const DialogWindow& w);
// An ImGui window filling w, in the dialog's text font; EndWindow closes it.
void BeginWindow(const DialogWindow& w, const char* name);
void EndWindow();

// ---- Layouts (dialog_layout.cpp) ----

void DrawMain(const DialogWindow& w);  // the dialog's controls
void DrawInfo(const DialogWindow& w);  // the information box with the credits

}  // namespace dialog_ui

#endif
