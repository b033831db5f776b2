// The start-up dialog's windows: two borderless SDL windows sharing one
// OpenGL 2 context, each with its own Dear ImGui context, drawn in the
// classic grey dialog look (raised buttons, sunken fields, a navy selection).
// Layout in pixels follows the classic dialog's units at 1.5 x 1.625 pixels
// per unit: a 363x237 dialog and a 297x301 information box.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/demo.h"
#include "driver/dialog.h"

#if __has_include("imgui.h")
#include <SDL_opengl.h>

#include "backends/imgui_impl_opengl2.h"
#include "backends/imgui_impl_sdl.h"
#include "driver/dialog_art.h"
#include "imgui.h"

namespace {

constexpr int kMainW = 363, kMainH = 237;
constexpr int kInfoW = 297, kInfoH = 301;

// Classic 3D colours.
const ImU32 kFace = IM_COL32(212, 208, 200, 255);
const ImU32 kHilight = IM_COL32(255, 255, 255, 255);
const ImU32 kShadow = IM_COL32(128, 128, 128, 255);
const ImU32 kDark = IM_COL32(64, 64, 64, 255);
const ImU32 kBlack = IM_COL32(0, 0, 0, 255);
const ImU32 kWhite = IM_COL32(255, 255, 255, 255);
const ImU32 kNavy = IM_COL32(10, 36, 106, 255);

struct DialogWindow {
    SDL_Window* window = nullptr;
    ImGuiContext* imgui = nullptr;
    int width = 0, height = 0;
    ImFont* text = nullptr;  // the dialog's text
    ImFont* bold = nullptr;  // headings
    ImFont* logo = nullptr;  // the word on the logo
    ImFont* small = nullptr; // the production's name on the logo
};

DialogWindow mainWin, infoWin;
SDL_GLContext glContext = nullptr;
GLuint logoTexture = 0, sideTexture = 0;
bool infoShown = false;

bool FileExists(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

const char* FindFont(const char* name) {
    static char path[512];
#ifdef _WIN32
    // Windows: DejaVu where the user installed it; the host's DejaVu under
    // wine (whose drive Z: is the host's root, so the folders below work);
    // else Windows' own dialog font, Tahoma, in the same weight.
    const char* windows = getenv("WINDIR");
    snprintf(path, sizeof(path), "%s\\Fonts\\%s", windows ? windows : "C:\\Windows", name);
    if (FileExists(path)) return path;
#endif
    static const char* const folders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                          "/usr/share/fonts/TTF/"};
    for (const char* folder : folders) {
        snprintf(path, sizeof(path), "%s%s", folder, name);
        if (FileExists(path)) return path;
    }
#ifdef _WIN32
    snprintf(path, sizeof(path), "%s\\Fonts\\%s", windows ? windows : "C:\\Windows",
             strstr(name, "Bold") ? "tahomabd.ttf" : "tahoma.ttf");
    if (FileExists(path)) return path;
#endif
    return nullptr;
}

// A font from the system's DejaVu files (on Windows also Tahoma), or ImGui's
// own font at that size when they are missing: the dialog stays usable
// either way.
ImFont* AddFont(ImGuiIO& io, const char* file, float size) {
    if (const char* path = FindFont(file)) {
        if (ImFont* f = io.Fonts->AddFontFromFileTTF(path, size)) return f;
    }
    ImFontConfig config;
    config.SizePixels = size;
    return io.Fonts->AddFontDefault(&config);
}

void StyleClassic() {
    ImGuiStyle& s = ImGui::GetStyle();
    s.WindowPadding = ImVec2(0, 0);
    s.WindowRounding = 0;
    s.WindowBorderSize = 0;
    s.PopupRounding = 0;
    s.PopupBorderSize = 1;
    s.FrameRounding = 0;
    s.ItemSpacing = ImVec2(0, 0);
    s.AntiAliasedLines = false;
    s.AntiAliasedFill = false;
    ImVec4* c = s.Colors;
    c[ImGuiCol_WindowBg] = ImVec4(212 / 255.f, 208 / 255.f, 200 / 255.f, 1);
    c[ImGuiCol_PopupBg] = ImVec4(1, 1, 1, 1);
    c[ImGuiCol_Border] = ImVec4(0, 0, 0, 1);
    c[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
    c[ImGuiCol_Header] = ImVec4(10 / 255.f, 36 / 255.f, 106 / 255.f, 1);
    c[ImGuiCol_HeaderHovered] = c[ImGuiCol_Header];
    c[ImGuiCol_HeaderActive] = c[ImGuiCol_Header];
}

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
    w.text = AddFont(io, "DejaVuSans.ttf", 13.0f);
    w.bold = AddFont(io, "DejaVuSans-Bold.ttf", 13.0f);
    w.logo = AddFont(io, "DejaVuSans-Bold.ttf", 27.0f);
    w.small = AddFont(io, "DejaVuSans.ttf", 10.0f);
    return ImGui_ImplSDL2_InitForOpenGL(w.window, glContext) && ImGui_ImplOpenGL2_Init();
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

// ---- Classic widgets, drawn on the window's draw list ----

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
void Bevel(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 outerTL, ImU32 outerBR, ImU32 innerTL, ImU32 innerBR) {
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
    if (logoTexture) dl->AddImage((ImTextureID)(intptr_t)logoTexture, a, b);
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

void DrawMain(const DialogWindow& w) {
    BeginWindow(w, "dialog");
    WindowFrame(w);
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Side picture in a thin sunken frame.
    ImVec2 sa = At(15, 16), sb = At(15 + kDialogSideWidth + 2, 16 + kDialogSideHeight + 2);
    HLine(dl, sa.x, sb.x, sa.y, kShadow);
    VLine(dl, sa.x, sa.y, sb.y, kShadow);
    HLine(dl, sa.x, sb.x, sb.y - 1, kHilight);
    VLine(dl, sb.x - 1, sa.y, sb.y, kHilight);
    if (sideTexture)
        dl->AddImage((ImTextureID)(intptr_t)sideTexture, At(16, 17),
                     At(16 + kDialogSideWidth, 17 + kDialogSideHeight));

    Logo(w, 111, 11);

    ImGui::SetCursorPos(ImVec2(114, 72));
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
        ImFont* font = line.heading ? w.bold : w.text;
        ImVec2 ts = TextSize(font, line.text);
        TextAt(dl, font, At(((float)w.width - ts.x) * 0.5f, y), line.heading ? kNavy : kBlack, line.text);
        y += line.text[0] ? 17.0f : 8.0f;
    }
    if (ClassicButton(w, "OK", 104, 264, 90, 24, false)) StartupDialogCommand(DIALOG_OK);
    EndWindow();
}

void Present(const DialogWindow& w, void (*draw)(const DialogWindow&)) {
    SDL_GL_MakeCurrent(w.window, glContext);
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

int RunStartupDialog() {
    const char* skip = getenv("VORMARK_NO_DIALOG");
    if (skip && *skip && strcmp(skip, "0") != 0) return 0;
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
    bool opened = OpenWindow(mainWin, "Talvren setup", kMainW, kMainH) &&
                  OpenWindow(infoWin, "Talvren info", kInfoW, kInfoH);
    SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    if (!opened) {
        Fail("window");
        return 0;
    }
    glContext = SDL_GL_CreateContext(mainWin.window);
    if (!glContext) {
        Fail("OpenGL");
        return 0;
    }
    SDL_GL_SetSwapInterval(0);
    if (!StartImGui(mainWin) || !StartImGui(infoWin)) {
        Fail("Dear ImGui");
        return 0;
    }
    Image logo = MakeDialogLogoArt(), side = MakeDialogSideArt();
    SDL_GL_MakeCurrent(mainWin.window, glContext);
    logoTexture = UploadPicture(logo);
    sideTexture = UploadPicture(side);
    FreeImage(logo);
    FreeImage(side);

    Dialog.mainWindowId = SDL_GetWindowID(mainWin.window);
    Dialog.infoWindowId = SDL_GetWindowID(infoWin.window);
    Centre(infoWin.window);
    Centre(mainWin.window);
    SDL_ShowWindow(mainWin.window);
    SDL_RaiseWindow(mainWin.window);
    infoShown = false;
    return 1;
}

int StartupDialogStep() {
    if (!mainWin.window) return 0;
    SDL_Event e;
    while (!Dialog.quitPosted && SDL_PollEvent(&e)) {
        if (StartupDialogProc(e)) continue;
        uint32_t id = EventWindow(e);
        DialogWindow* target = id == Dialog.infoWindowId ? &infoWin : id == Dialog.mainWindowId ? &mainWin : nullptr;
        if (!target) continue;
        ImGui::SetCurrentContext(target->imgui);
        ImGui_ImplSDL2_ProcessEvent(&e);
    }
    if (Dialog.quitPosted) return 0;

    if (Dialog.infoVisible && !infoShown) {
        SDL_ShowWindow(infoWin.window);
        SDL_RaiseWindow(infoWin.window);
        infoShown = true;
    } else if (!Dialog.infoVisible && infoShown) {
        SDL_HideWindow(infoWin.window);
        SDL_RaiseWindow(mainWin.window);
        infoShown = false;
    }
    Present(mainWin, DrawMain);
    if (infoShown) Present(infoWin, DrawInfo);
    SDL_Delay(15);
    return !Dialog.quitPosted;
}

void CloseStartupDialog() {
    if (glContext && mainWin.window) SDL_GL_MakeCurrent(mainWin.window, glContext);
    StopImGui(mainWin);
    StopImGui(infoWin);
    if (logoTexture) glDeleteTextures(1, &logoTexture);
    if (sideTexture) glDeleteTextures(1, &sideTexture);
    logoTexture = sideTexture = 0;
    if (glContext) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    for (DialogWindow* w : {&infoWin, &mainWin}) {
        if (w->window) SDL_DestroyWindow(w->window);
        *w = DialogWindow();
    }
    infoShown = false;
    // When the demo goes on, the video system itself stays up for the display,
    // which starts it again (SDL counts the starts): shutting it down and
    // restarting it after our GL context left the display's OpenGL renderer
    // presenting only black frames with Mesa on X11. On Exit nothing follows,
    // so SDL is shut down completely (it also releases its D-Bus connection).
    if (ExitRequested) SDL_Quit();
}

#else  // built without Dear ImGui: no dialog, the defaults stand

int RunStartupDialog() {
    const char* skip = getenv("VORMARK_NO_DIALOG");
    if (!(skip && *skip && strcmp(skip, "0") != 0))
        fprintf(stderr, "vormark: built without Dear ImGui; no start-up dialog, running with the defaults\n");
    return 0;
}
int StartupDialogStep() { return 0; }
void CloseStartupDialog() {}

#endif
