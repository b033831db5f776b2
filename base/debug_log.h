// The debug channel: diagnostic lines for developers (the display's pixel
// layout, the dialog's choice, the LWO2 loader's chunk counts; the loader's
// reasons for refusing a file go to stderr always). Every debug line of the
// program goes through DebugLog, so VORMARK_DEBUG=0 silences them all. They
// go to stderr when the environment variable VORMARK_DEBUG is set to
// anything but "0", or when a program or test sets DebugLogEnabled;
// otherwise they are dropped.
#pragma once

extern int DebugLogEnabled;

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
