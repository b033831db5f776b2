// The start-up dialog's two layouts: where each control of the dialog and of
// the information box sits, in pixels (the classic dialog's units at 1.5 x
// 1.625 pixels per unit), and what a click on it commands.
#include "driver/dialog_ui.h"
#if __has_include("imgui.h")

#include "driver/dialog.h"
#include "driver/dialog_art.h"

namespace dialog_ui {

// Each call draws the whole window again from Dialog and tests the controls as it draws them, so a
// click runs its command in the middle of the frame. The check boxes receive their state by value,
// and the command does the toggling. DrawInfo works the same way for the second window.
void DrawMain(const DialogWindow& w) {
    BeginWindow(w, "dialog");
    WindowFrame(w);
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Side picture in a thin sunken frame.
    ImVec2 sa = At(15, 16), sb = At(15 + kDialogSideWidth + 2, 16 + kDialogSideHeight + 2);
    // The frame spans x 15 to 93 and the 76 pixel picture x 16 to 92, leaving one pixel for the
    // lines on each side. Dark top and left edges make it look sunken.
    HLine(dl, sa.x, sb.x, sa.y, kShadow);
    VLine(dl, sa.x, sa.y, sb.y, kShadow);
    HLine(dl, sa.x, sb.x, sb.y - 1, kHilight);
    VLine(dl, sb.x - 1, sa.y, sb.y, kHilight);
    if (DialogWindows.sideTexture)
        dl->AddImage((ImTextureID)(intptr_t)DialogWindows.sideTexture, At(16, 17),
                     At(16 + kDialogSideWidth, 17 + kDialogSideHeight));

    Logo(w, 111, 11);

    ImGui::SetCursorPos(ImVec2(114, 72));
    // A position in the window, not a width: text starting at 114 gets 236 pixels.
    ImGui::PushTextWrapPos(350);
    ImGui::TextUnformatted("Parental Adivsory!\n\nWatching this production could be hazardous to your mental health.");
    ImGui::PopTextWrapPos();

    TextAt(dl, w.text, At(112, 157), kBlack, "Resolution");
    ResolutionList(w, 195, 154, 140);

    if (ClassicCheckBox(w, "Windowed", 195, 187, Dialog.windowed != 0)) StartupDialogCommand(DIALOG_WINDOWED);
    if (ClassicCheckBox(w, "Sound", 285, 187, Dialog.sound != 0)) StartupDialogCommand(DIALOG_SOUND);

    if (ClassicButton(w, "View Info", 112, 211, 75, 23, false)) StartupDialogCommand(DIALOG_VIEW_INFO);
    if (ClassicButton(w, "Exit", 195, 211, 75, 23, false)) StartupDialogCommand(DIALOG_EXIT);
    if (ClassicButton(w, "Run Demo", 277, 211, 75, 23, true)) StartupDialogCommand(DIALOG_RUN_DEMO);
    EndWindow();
}

void DrawInfo(const DialogWindow& w) {
    BeginWindow(w, "info");
    WindowFrame(w);
    Logo(w, 35, 8);
    struct Line {
        const char* text;
        bool heading;
    };
    static const Line credits[] = {
        {"Talvren", true},  {"a production by Vormark", false}, {"", false},
        {"code", true},     {"Vormark", false},                 {"", false},
        {"graphics", true}, {"Vormark", false},                 {"", false},
        {"music", true},    {"Vormark", false},
    };
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float y = 80;
    for (const Line& line : credits) {
        // Measured in the font it is drawn with, or the centring would be off.
        ImFont* font = line.heading ? w.bold : w.text;
        ImVec2 ts = TextSize(font, line.text);
        TextAt(dl, font, At(((float)w.width - ts.x) * 0.5f, y), line.heading ? kNavy : kBlack, line.text);
        // Empty entries are 8 pixel gaps. Eight text lines and three gaps take 160 pixels, so y
        // ends at 240, above the button at 264.
        y += line.text[0] ? 17.0f : 8.0f;
    }
    if (ClassicButton(w, "OK", 104, 264, 90, 24, false)) StartupDialogCommand(DIALOG_OK);
    EndWindow();
}

}  // namespace dialog_ui

#endif
