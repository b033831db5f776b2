// The one reader of the program's on/off environment switches
// (VORMARK_DEBUG, VORMARK_NO_DIALOG): a switch is on when the variable is set
// to anything but "" or "0", so that VORMARK_X=0 is the same as leaving it
// unset everywhere.
#pragma once

// 1 when the environment variable `name` is set to anything but "" or "0".
int EnvFlag(const char* name);
