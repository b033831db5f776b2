// The environment's on/off switches have one reader: VORMARK_DEBUG=0 is the
// same as no VORMARK_DEBUG for every debug line of the program (the dialog's
// choice, the display's pixel layout), as the README promises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/debug_log.h"
#include "base/env_flag.h"
#include "driver/demo.h"
#include "driver/dialog.h"

namespace {

TEST(EnvFlag, OnForAnythingButEmptyOrZero) {
    struct Case {
        const char* value;  // nullptr: unset
        int on;
    };
    const Case cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"yes", 1}, {"00", 1}, {"0 ", 1}, {"false", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("VORMARK_TEST_FLAG", c.value, 1);
        else
            unsetenv("VORMARK_TEST_FLAG");
        EXPECT_EQ(EnvFlag("VORMARK_TEST_FLAG"), c.on);
    }
    unsetenv("VORMARK_TEST_FLAG");
}

// Runs debug-line makers of the program: the dialog's Run Demo and Exit.
// Returns what they wrote on stderr. (The display's line needs a window; that
// it goes through the same channel is checked by NoOtherReaderOfTheSwitches.)
std::string DebugLinesWith(const char* vormarkDebug) {
    setenv("VORMARK_DEBUG", vormarkDebug, 1);
    int savedEnabled = DebugLogEnabled;
    int savedW = ScreenWidth, savedH = ScreenHeight, savedSound = SoundEnabled, savedWin = WindowedMode,
        savedExit = ExitRequested;
    DebugLogEnabled = EnvFlag("VORMARK_DEBUG");  // as the program reads it at start
    testing::internal::CaptureStderr();
    ResetStartupDialog();
    StartupDialogCommand(DIALOG_RUN_DEMO);
    ResetStartupDialog();
    StartupDialogCommand(DIALOG_EXIT);
    std::string err = testing::internal::GetCapturedStderr();
    Dialog = StartupDialog();
    unsetenv("VORMARK_DEBUG");
    DebugLogEnabled = savedEnabled;
    ScreenWidth = savedW;
    ScreenHeight = savedH;
    SoundEnabled = savedSound;
    WindowedMode = savedWin;
    ExitRequested = savedExit;
    return err;
}

TEST(EnvFlag, DebugZeroSilencesEveryDebugLine) {
    EXPECT_EQ(DebugLinesWith("0"), "");
}

TEST(EnvFlag, DebugOnShowsTheDialogLines) {
    std::string err = DebugLinesWith("1");
    EXPECT_NE(err.find("dialog: Run Demo 640x480, sound on, fullscreen\n"), std::string::npos) << err;
    EXPECT_NE(err.find("dialog: Exit\n"), std::string::npos) << err;
}

// Nothing but EnvFlag reads the program's switches: a getenv of one of them
// elsewhere would bring back a reader with its own idea of "off".
TEST(EnvFlag, NoOtherReaderOfTheSwitches) {
    namespace fs = std::filesystem;
    int scanned = 0;
    for (const char* layer : {"base", "media", "display", "render3d", "scene", "parts", "driver", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(VORMARK_SOURCE_DIR) / layer)) {
            std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            scanned++;
            for (const char* flag : {"getenv(\"VORMARK_DEBUG\")", "getenv(\"VORMARK_NO_DIALOG\")"})
                EXPECT_EQ(text.str().find(flag), std::string::npos) << entry.path() << " reads " << flag;
        }
    }
    EXPECT_GT(scanned, 50) << "the source folders were not found under " << VORMARK_SOURCE_DIR;
}

}  // namespace
