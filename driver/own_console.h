// The console of a Windows console program started from Explorer (or a
// shortcut) is made for it alone and would stand behind the show for its
// whole length: it is hidden at once, so it only flashes. Started from a
// command prompt, the console is the prompt's and stays, with the program's
// messages in it. Nothing to do elsewhere.
#pragma once

void HideOwnConsole();
