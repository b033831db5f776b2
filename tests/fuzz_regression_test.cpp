// Every input a fuzz target once failed on (fuzz/regressions/<target>/) goes
// through the same entry again. The entries abort on a broken invariant;
// under ASan + UBSan (scripts/test-sanitizers.sh) they also catch overruns,
// leaks and undefined behaviour. A few findings get direct checks too.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "media/memfile.h"
#include "scene/scene.h"
#include "scene/xml_loader.h"
#include "test_util.h"

namespace {

struct Target {
    const char* folder;
    int (*entry)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"datapack", FuzzDataPack}, {"memline", FuzzMemLine}, {"png", FuzzPNG},
    {"lwo2", FuzzLWO2},         {"motion", FuzzMotion},   {"scene_xml", FuzzSceneXML},
    {"xm_sync", FuzzXMSync},
};

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return files;
}

std::string RegressionDir(const char* target) {
    return std::string(VORMARK_SOURCE_DIR) + "/fuzz/regressions/" + target;
}

}  // namespace

TEST(FuzzRegression, EverySavedInputPassesItsEntry) {
    ScopedDir scratch;  // the entries' scratch archives go here
    SetFuzzScratchDir(scratch.path.c_str());
    int replayed = 0;
    for (const Target& t : kTargets) {
        for (const std::string& path : FilesIn(RegressionDir(t.folder))) {
            SCOPED_TRACE(path);
            std::string bytes = ReadFile(path);
            EXPECT_EQ(t.entry((const uint8_t*)bytes.data(), bytes.size()), 0);
            replayed++;
        }
    }
    SetFuzzScratchDir("/tmp");
    EXPECT_GT(replayed, 0) << "no saved inputs under fuzz/regressions";
}

// Key times far apart (near both ends of int) once overflowed the time
// differences of the spline segment. Halfway between its two middle keys
// the curve is between their values.
TEST(FuzzRegression, MotionKeysAtFarApartTimesInterpolate) {
    std::string bytes = ReadFile(RegressionDir("motion") + "/key-times-far-apart.mot");
    ASSERT_EQ(bytes.size(), 16u + 4 * 92u);
    // Position x of the keys: 1, 5, 7, 9 (the middle keys at times -1000
    // and 1000).
    const float xs[4] = {1, 5, 7, 9};
    for (int k = 0; k < 4; k++) memcpy(&bytes[16 + 92 * k + 4], &xs[k], 4);
    SceneObject object;
    ASSERT_EQ(object.LoadMotion(MakeMemFile("far.mot", bytes)), 1);
    for (float frames : {0.0f, 500.0f}) {
        object.Advance(frames);
        EXPECT_TRUE(std::isfinite(object.position[0]));
        EXPECT_GT(object.position[0], 5.0f);
        EXPECT_LT(object.position[0], 7.0f);
    }
}

// A fatal content error reaches XMLFatalExit from inside an element handler;
// a tool that unwinds from there gets the elements made so far in the scene
// and nothing left behind (the sanitizer run checks the parser is freed).
TEST(FuzzRegression, FatalXMLErrorUnwindsThroughTheExitHook) {
    struct Fatal {
        int status;
    };
    void (*previous)(int) = XMLFatalExit;
    XMLFatalExit = [](int status) { throw Fatal{status}; };
    std::string xml = ReadFile(RegressionDir("scene_xml") + "/fatal-error-releases-parser.xml");
    ASSERT_FALSE(xml.empty());
    int status = 0;
    Scene scene;
    try {
        scene.LoadXML(MakeMemFile("fatal.xml", xml), 0);
    } catch (const Fatal& f) {
        status = f.status;
    }
    XMLFatalExit = previous;
    EXPECT_EQ(status, -1);
    EXPECT_EQ(scene.meshCount, 1);  // the mesh made before the error stays
    EXPECT_EQ(XMLFatalExit, previous);
}

// An element that needs a scene, after the end tag of the scene: the box
// text has an empty subject, so a line on standard output names the
// description that stopped the program.
TEST(FuzzRegression, FatalXMLErrorNamesTheDescription) {
    struct Fatal {};
    void (*previous)(int) = XMLFatalExit;
    XMLFatalExit = [](int) { throw Fatal{}; };
    Scene scene;
    testing::internal::CaptureStdout();
    bool ended = false;
    try {
        scene.LoadXML(MakeMemFile("stray.xml", "<demo>\n<scene>\n</scene>\n<object name=\"o\"/>\n"
                                               "</demo>\n"),
                      0);
    } catch (const Fatal&) {
        ended = true;
    }
    std::string out = testing::internal::GetCapturedStdout();
    XMLFatalExit = previous;
    EXPECT_TRUE(ended);
    EXPECT_NE(out.find("stray.xml"), std::string::npos) << out;
}
