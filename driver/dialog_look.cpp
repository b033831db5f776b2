// The start-up dialog's look: the classic grey style and its fonts.
#include "driver/dialog_ui.h"
#if __has_include("imgui.h")

#include <cstring>
#include <string>

#include "base/font_file.h"

namespace dialog_ui {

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

// A font from the system's DejaVu files (on Windows, DejaVu where the user
// installed it, the host's under wine, else Windows' own dialog font Tahoma
// in the same weight), or ImGui's own font at that size when they are
// missing: the dialog stays usable either way.
static ImFont* AddFont(ImGuiIO& io, const char* file, float size) {
    std::string path = FindFontFile(file);
#ifdef _WIN32
    if (path.empty()) path = FindFontFile(strstr(file, "Bold") ? "tahomabd.ttf" : "tahoma.ttf");
#endif
    if (!path.empty()) {
        if (ImFont* f = io.Fonts->AddFontFromFileTTF(path.c_str(), size)) return f;
    }
    ImFontConfig config;
    config.SizePixels = size;
    return io.Fonts->AddFontDefault(&config);
}

void AddDialogFonts(DialogWindow& w) {
    ImGuiIO& io = ImGui::GetIO();
    w.text = AddFont(io, "DejaVuSans.ttf", 13.0f);
    w.bold = AddFont(io, "DejaVuSans-Bold.ttf", 13.0f);
    w.logo = AddFont(io, "DejaVuSans-Bold.ttf", 27.0f);
    w.small = AddFont(io, "DejaVuSans.ttf", 10.0f);
}

}  // namespace dialog_ui

#endif
