// Message boxes for problems that stop loading. The text always goes to
// stderr; a box is shown too: on Windows always (a Win32 box, over the
// fullscreen show), elsewhere when a display is available.
#pragma once

void ShowMessageBox(const char* text, const char* caption);

// Off in tests and the offline renderer: only stderr.
extern int MessageBoxesEnabled;
