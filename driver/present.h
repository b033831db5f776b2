// Where PresentScreen sends a finished frame. Normally the display; the
// offline renderer installs a hook that writes the frame out instead.
#pragma once

extern void (*PresentHook)();
