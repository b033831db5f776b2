// Where the demo and the offline renderer find data.pak: in the working
// directory, as ever; in a release build for Linux (VORMARK_PACK_BESIDE_PROGRAM,
// which scripts/release.sh sets) else beside the program itself, so that an
// archive unpacked anywhere runs from any folder. Loose files (and data/) are
// looked for in the working directory only. The development build keeps the
// working directory's pack alone, which its tests of missing data rely on.
#pragma once
#include <string>

// "data.pak" when the working directory holds one (or when nothing else is
// found, so the open fails with the usual message); otherwise, in a release
// build, the path of data.pak in the program's own folder when that exists.
std::string DataPackPath();

// The folder that holds the running program, without a trailing slash; empty
// where the platform cannot tell (the browser).
std::string ProgramFolder();
