// Where the demo and the offline renderer find data.pak: in the working
// directory, as ever, or else beside the program itself, so that a release
// unpacked anywhere runs from any folder. Loose files (and data/) are still
// looked for in the working directory only.
#pragma once
#include <string>

// "data.pak" when the working directory holds one (or when nothing else is
// found, so the open fails with the usual message); otherwise the path of
// data.pak in the program's own folder when that file exists.
std::string DataPackPath();

// The folder that holds the running program, without a trailing slash; empty
// where the platform cannot tell (the browser).
std::string ProgramFolder();
