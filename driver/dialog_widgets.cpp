// The start-up dialog's classic widgets, drawn on the current ImGui window's
// draw list: bevels, push buttons, the check box, the drop-down list, the
// logo and the window frame.
//
// Index of this file
//   Lines and bevels     At, HLine, VLine, Bevel, Raised, Sunken
//   Text                 TextAt, TextSize
//   Controls             ClassicButton, ClassicCheckBox, ResolutionList
//   Pictures and frames  Logo, WindowFrame, BeginWindow, EndWindow
#include "driver/dialog_ui.h"
#if __has_include("imgui.h")

#include <cstdint>

#include "driver/dialog.h"
#include "driver/dialog_art.h"

namespace dialog_ui {

ImVec2 At(float x, float y) {
    ImVec2 o = ImGui::GetWindowPos();
    return ImVec2(o.x + x, o.y + y);
}

void HLine(ImDrawList* dl, float x0, float x1, float y, ImU32 c) {
    dl->AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + 1), c);
}
void VLine(ImDrawList* dl, float x, float y0, float y1, ImU32 c) {
    dl->AddRectFilled(ImVec2(x, y0), ImVec2(x + 1, y1), c);
}

// Two-pixel bevel around [a, b): `outerTL`/`outerBR` then the inner pair.
static void Bevel(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 outerTL, ImU32 outerBR, ImU32 innerTL, ImU32 innerBR) {
    HLine(dl, a.x, b.x - 1, a.y, outerTL);
    VLine(dl, a.x, a.y, b.y - 1, outerTL);
    HLine(dl, a.x, b.x, b.y - 1, outerBR);
    VLine(dl, b.x - 1, a.y, b.y, outerBR);
    HLine(dl, a.x + 1, b.x - 2, a.y + 1, innerTL);
    VLine(dl, a.x + 1, a.y + 1, b.y - 2, innerTL);
    HLine(dl, a.x + 1, b.x - 1, b.y - 2, innerBR);
    VLine(dl, b.x - 2, a.y + 1, b.y - 1, innerBR);
}
void Raised(ImDrawList* dl, ImVec2 a, ImVec2 b) { Bevel(dl, a, b, kFace, kDark, kHilight, kShadow); }
void Sunken(ImDrawList* dl, ImVec2 a, ImVec2 b) { Bevel(dl, a, b, kShadow, kHilight, kDark, kFace); }

void TextAt(ImDrawList* dl, ImFont* font, ImVec2 p, ImU32 colour, const char* text) {
    dl->AddText(font, font->FontSize, ImVec2((float)(int)p.x, (float)(int)p.y), colour, text);
}

ImVec2 TextSize(ImFont* font, const char* text) {
    return font->CalcTextSizeA(font->FontSize, 1e9f, 0.0f, text);
}

// A push button; `isDefault` adds the black frame of the default button.
bool ClassicButton(const DialogWindow& w, const char* label, float x, float y, float width, float height,
                   bool isDefault) {
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::PushID(label);
    bool clicked = ImGui::InvisibleButton("##button", ImVec2(width, height));
    bool down = ImGui::IsItemActive() && ImGui::IsItemHovered();
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a = At(x, y), b = At(x + width, y + height);
    dl->AddRectFilled(a, b, kFace);
    if (isDefault) {
        dl->AddRect(a, b, kBlack);
        a = ImVec2(a.x + 1, a.y + 1);
        b = ImVec2(b.x - 1, b.y - 1);
    }
    if (down) {
        dl->AddRect(a, b, kShadow);
    } else {
        Raised(dl, a, b);
    }
    ImVec2 ts = TextSize(w.text, label);
    float shift = down ? 1.0f : 0.0f;
    TextAt(dl, w.text, ImVec2((a.x + b.x - ts.x) * 0.5f + shift, (a.y + b.y - ts.y) * 0.5f + shift), kBlack,
           label);
    return clicked;
}

// An automatic check box: a sunken white square with a tick, then the label.
bool ClassicCheckBox(const DialogWindow& w, const char* label, float x, float y, bool ticked) {
    ImVec2 ts = TextSize(w.text, label);
    const float box = 13.0f;
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::PushID(label);
    bool clicked = ImGui::InvisibleButton("##check", ImVec2(box + 5 + ts.x, box > ts.y ? box : ts.y));
    bool down = ImGui::IsItemActive() && ImGui::IsItemHovered();
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a = At(x, y + (ts.y - box) * 0.5f), b = ImVec2(a.x + box, a.y + box);
    dl->AddRectFilled(a, b, down ? kFace : kWhite);
    Sunken(dl, a, b);
    if (ticked) {
        // The classic 7x7 tick, three pixels thick.
        float cx = a.x + 3, cy = a.y + 5;
        for (int i = 0; i < 7; i++) {
            float dy = i < 3 ? (float)i : (float)(4 - (i - 2));
            dl->AddRectFilled(ImVec2(cx + i, cy + dy), ImVec2(cx + i + 1, cy + dy + 3), kBlack);
        }
    }
    TextAt(dl, w.text, At(x + box + 5, y), kBlack, label);
    return clicked;
}

// The drop-down list: a sunken white field with the chosen item and a raised
// arrow button; the open list pops up above the field, its items 16 pixels
// high, the marked one in white on navy.
void ResolutionList(const DialogWindow& w, float x, float y, float width) {
    const float height = 21.0f, item = 16.0f;
    ImGui::SetCursorPos(ImVec2(x, y));
    if (ImGui::InvisibleButton("##resolution", ImVec2(width, height))) {
        ImGui::OpenPopup("resolution list");
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a = At(x, y), b = At(x + width, y + height);
    dl->AddRectFilled(a, b, kWhite);
    Sunken(dl, a, b);
    // The arrow button in the field's right end.
    ImVec2 ba = ImVec2(b.x - 2 - 16, a.y + 2), bb = ImVec2(b.x - 2, b.y - 2);
    dl->AddRectFilled(ba, bb, kFace);
    Raised(dl, ba, bb);
    float mx = (float)(int)((ba.x + bb.x) * 0.5f), my = (float)(int)((ba.y + bb.y) * 0.5f) - 2;
    for (int i = 0; i < 4; i++) HLine(dl, mx - 3 + i, mx + 4 - i, my + i, kBlack);
    // The chosen item, marked as the focused field is.
    ImVec2 ta = ImVec2(a.x + 3, a.y + 3), tb = ImVec2(ba.x - 1, b.y - 3);
    dl->AddRectFilled(ta, tb, kNavy);
    TextAt(dl, w.text, ImVec2(ta.x + 2, ta.y + 1), kWhite, ResolutionItems[Dialog.selected].text);

    float listH = item * kResolutionCount + 2;
    ImGui::SetNextWindowPos(At(x, y - listH));
    ImGui::SetNextWindowSize(ImVec2(width, listH));
    Dialog.comboOpen = 0;
    if (ImGui::BeginPopup("resolution list", ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoMove)) {
        Dialog.comboOpen = 1;
        ImDrawList* pl = ImGui::GetWindowDrawList();
        ImVec2 o = ImGui::GetWindowPos();
        pl->AddRect(o, ImVec2(o.x + width, o.y + listH), kBlack);
        for (int i = 0; i < kResolutionCount; i++) {
            ImGui::SetCursorPos(ImVec2(1, 1 + item * i));
            ImGui::PushID(i);
            if (ImGui::InvisibleButton("##item", ImVec2(width - 2, item))) {
                Dialog.selected = i;
                ImGui::CloseCurrentPopup();
            }
            bool hovered = ImGui::IsItemHovered();
            ImGui::PopID();
            if (hovered && ImGui::GetIO().MouseDelta.x * ImGui::GetIO().MouseDelta.x +
                                   ImGui::GetIO().MouseDelta.y * ImGui::GetIO().MouseDelta.y > 0)
                Dialog.selected = i;  // the mark follows the mouse, as in the classic list
            ImVec2 ia = ImVec2(o.x + 1, o.y + 1 + item * i), ib = ImVec2(o.x + width - 1, ia.y + item);
            bool marked = i == Dialog.selected;
            if (marked) pl->AddRectFilled(ia, ib, kNavy);
            TextAt(pl, w.text, ImVec2(ia.x + 4, ia.y + 1), marked ? kWhite : kBlack, ResolutionItems[i].text);
        }
        if (Dialog.closeCombo) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    Dialog.closeCombo = 0;
}

// The logo: the painted night band with the group's name set over it, glowing
// ice blue, and the production's name small in the corner.
void Logo(const DialogWindow& w, float x, float y) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a = At(x, y), b = At(x + kDialogLogoWidth, y + kDialogLogoHeight);
    if (DialogWindows.logoTexture) dl->AddImage((ImTextureID)(intptr_t)DialogWindows.logoTexture, a, b);
    const char* word = "VORMARK";
    const float spacing = 5.0f;
    float total = -spacing;
    for (const char* c = word; *c; c++) {
        char one[2] = {*c, 0};
        total += TextSize(w.logo, one).x + spacing;
    }
    float px = (float)(int)(a.x + (kDialogLogoWidth - total) * 0.5f);
    float py = (float)(int)(a.y + 6);
    dl->PushClipRect(a, b, true);
    for (int pass = 0; pass < 2; pass++) {
        float cx = px;
        for (const char* c = word; *c; c++) {
            char one[2] = {*c, 0};
            if (pass == 0) {
                // A soft glow: the letter repeated around its place, faint.
                static const float ring[8][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
                for (const auto& d : ring)
                    dl->AddText(w.logo, w.logo->FontSize, ImVec2(cx + d[0], py + d[1]), IM_COL32(60, 170, 255, 70),
                                one);
            } else {
                dl->AddText(w.logo, w.logo->FontSize, ImVec2(cx, py), IM_COL32(245, 251, 255, 255), one);
            }
            cx += TextSize(w.logo, one).x + spacing;
        }
    }
    const char* name = "T A L V R E N";
    ImVec2 ns = TextSize(w.small, name);
    TextAt(dl, w.small, ImVec2(b.x - ns.x - 6, b.y - ns.y - 3), IM_COL32(170, 220, 255, 255), name);
    dl->PopClipRect();
}

// The thin border of a borderless popup dialog.
void WindowFrame(const DialogWindow& w) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    Raised(dl, At(0, 0), At((float)w.width, (float)w.height));
}

void BeginWindow(const DialogWindow& w, const char* name) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2((float)w.width, (float)w.height));
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PushFont(w.text);
}

void EndWindow() {
    ImGui::PopFont();
    ImGui::End();
}

}  // namespace dialog_ui

#endif
