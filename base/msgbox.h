// Message boxes for problems that stop loading. The text always goes to
// stderr; a box is shown too when a display is available.
#pragma once

void ShowMessageBox(const char* text, const char* caption);

// Off in tests and the offline renderer: only stderr.
extern int MessageBoxesEnabled;
