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
#include "base/msgbox.h"
#include "driver/scene_error.h"
#include "scene/scene.h"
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

// A content error met inside an element handler comes back from LoadXML
// with the elements made so far in the scene and nothing left behind (the
// sanitizer run checks the parser and the file are freed).
TEST(FuzzRegression, ContentErrorReturnsFromInsideAHandler) {
    std::string xml = ReadFile(RegressionDir("scene_xml") + "/fatal-error-releases-parser.xml");
    ASSERT_FALSE(xml.empty());
    Scene scene;
    testing::internal::CaptureStdout();
    XmlError error = scene.LoadXML(MakeMemFile("fatal.xml", xml), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error.kind, XML_CONTENT_ERROR);
    EXPECT_STREQ(error.text, "Error in XML: missing.lwo Could not open");
    EXPECT_STREQ(error.file, "fatal.xml");
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(scene.meshCount, 1);  // the mesh made before the error stays
}

// An element that needs a scene, after the end tag of the scene: the box
// text has an empty subject, so the error names the description, and so
// does the line on standard output with which the program ends.
TEST(FuzzRegression, ContentErrorNamesTheDescription) {
    Scene scene;
    XmlError error = scene.LoadXML(
        MakeMemFile("stray.xml", "<demo>\n<scene>\n</scene>\n<object name=\"o\"/>\n</demo>\n"), 0);
    EXPECT_STREQ(error.text, "Error in XML:  <object> without a scene ????");
    EXPECT_STREQ(error.file, "stray.xml");
    int savedBoxes = MessageBoxesEnabled;
    MessageBoxesEnabled = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = ReportSceneError(error);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    MessageBoxesEnabled = savedBoxes;
    EXPECT_EQ(status, 255);
    EXPECT_NE(out.find("stray.xml"), std::string::npos) << out;
    EXPECT_NE(err.find("Error in XML:  <object> without a scene ????"), std::string::npos) << err;
}
