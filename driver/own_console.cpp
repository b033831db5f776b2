#include "driver/own_console.h"

#ifdef _WIN32
#include <windows.h>

void HideOwnConsole() {
    // The processes attached to our console: just us when nobody started us
    // from a prompt. (Under wine started from a terminal there is no console
    // window at all.)
    DWORD processes[2];
    HWND console = GetConsoleWindow();
    if (console && GetConsoleProcessList(processes, 2) == 1) ShowWindow(console, SW_HIDE);
}

#else

void HideOwnConsole() {}

#endif
