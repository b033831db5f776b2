// The debug channel: diagnostic lines for developers (the LWO2 loader's
// chunk counts; its reasons for refusing a file go to stderr always). They
// go to stderr when the environment variable VORMARK_DEBUG is set to
// anything but "0", or when a program or test sets DebugLogEnabled;
// otherwise they are dropped.
#pragma once

extern int DebugLogEnabled;

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
