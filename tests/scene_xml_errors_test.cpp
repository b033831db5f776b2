// The scene loader returns its errors: every kind of damaged description the
// README lists as ending the program is fed to LoadXML in this process, and
// each must come back as an error naming the description, the line and the
// reason, with the process still running and the loader ready for the next
// description. Showing the error and ending the program are the driver's
// (driver/scene_error.h; scene_xml_test.cpp checks the statuses).
#include <regex>
#include <string>

#include "media/datapack.h"
#include "scene/xml_loader.h"
#include "tests/scene_test_util.h"

namespace {

class XMLErrorTest : public SceneTest {};

struct ErrorCase {
    const char* what;
    std::string text;   // the description, bytes as they are in the file
    int kind;           // the XmlErrorKind expected
    int line;           // the line expected in the error
    const char* match;  // a regular expression the whole error text must match
};

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

const char* kSphere = R"(<CreateSphere name="ball" radius="2" slices="8"/>)";

TEST_F(XMLErrorTest, EveryDamagedDescriptionComesBackAsAnError) {
    ScopedDir dir;  // loose files for the meshes named below; nothing else is found
    // An LWO2 file of no chunks: the mesh loader refuses it (no points).
    WriteFile("broken.lwo", std::string("FORM\0\0\0\4LWO2", 12));
    const std::string long1024(1030, 'c');
    const ErrorCase cases[] = {
        {"missing (an empty file)", "", XML_CONTENT_ERROR, 0,
         "Error in XML: bad\\.xml Could not open"},
        {"does not parse", Lines({"<demo>", kSphere, "", "<object <<", "</demo>"}),
         XML_CONTENT_ERROR, 4,
         "Error in XML: bad\\.xml parse error at line 4: not well-formed \\(invalid token\\)"},
        {"unclosed root", Lines({"<demo>", "<scene>", "</demo>"}), XML_CONTENT_ERROR, 3,
         "Error in XML: bad\\.xml parse error at line 3: mismatched tag"},
        {"NUL byte", std::string("<demo>\r\n<scene>\r\n<sce\0ne/>\r\n</demo>\r\n", 32),
         XML_CONTENT_ERROR, 3, "Error in XML: bad\\.xml has a NUL byte at line 3"},
        {"blank", "\r\n   \r\n\r\n", XML_CONTENT_ERROR, 4,
         "Error in XML: bad\\.xml parse error at line 4: no element found"},
        {"line without a line feed", "<demo>\r\n</demo>", XML_CONTENT_ERROR, 2,
         "Error in XML: bad\\.xml has a line without a line feed or longer than 1023 characters"},
        {"line too long", Lines({"<demo>", "<!--" + long1024 + "-->", "</demo>"}),
         XML_CONTENT_ERROR, 2,
         "Error in XML: bad\\.xml has a line without a line feed or longer than 1023 characters"},
        {"mesh file missing", Lines({"<demo>", R"(<loadlwo name="m" filename="nothere.lwo"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 2, "Error in XML: nothere\\.lwo Could not open"},
        {"mesh file refused", Lines({"<demo>", "<scene>", R"(<loadlwo filename="broken.lwo"/>)", "</scene>", "</demo>"}),
         XML_CONTENT_ERROR, 3, "Error in XML: broken\\.lwo Could not open"},
        {"object names no mesh", Lines({"<demo>", kSphere, R"(<object name="o" mesh="cube"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 3,
         "Error in XML:  No mesh with the name cube found! \\(object o\\)"},
        {"object outside a scene", Lines({"<demo>", "<scene>", "</scene>", R"(<object name="o"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 4, "Error in XML:  <object> without a scene \\?\\?\\?\\?"},
        {"sphere outside a scene", Lines({"<demo>", "<scene>", "</scene>", kSphere, "</demo>"}),
         XML_CONTENT_ERROR, 4, "Error in XML:  <loadlwo> without a scene \\?\\?\\?\\?"},
        {"key outside a scene", Lines({"<demo>", "<scene>", "</scene>", R"(<key time="1"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 4, "Error in XML:  <key> without a scene \\?\\?\\?\\?"},
        {"key without time", Lines({"<demo>", kSphere, R"(<object name="cube" mesh="ball">)", R"(<key pos_x="1"/>)", "</object>", "</demo>"}),
         XML_CONTENT_ERROR, 4, "Error in XML: cube has key with no time param"},
        {"sphere radius", Lines({"<demo>", R"(<CreateSphere name="s" radius="0" slices="8"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 2, "Error in XML: s has incorrect radius"},
        {"sphere slices", Lines({"<demo>", R"(<CreateSphere name="s" radius="1" slices="182"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 2, "Error in XML: s has incorrect number of slices"},
        {"value too long", Lines({"<demo>", "<object name=\"" + std::string(52, 'n') + "\"/>", "</demo>"}),
         XML_CONTENT_ERROR, 2,
         "Error in XML: bad\\.xml <object> attribute 'name' is longer than 51 characters"},
        {"number too long", Lines({"<demo>", "<CreateSphere name=\"s\" radius=\"1." + std::string(18, '0') + "\" slices=\"8\"/>", "</demo>"}),
         XML_CONTENT_ERROR, 2,
         "Error in XML: bad\\.xml <CreateSphere> attribute 'radius' is longer than 19 characters"},
        {"mesh name too long", Lines({"<demo>", "<CreateSphere name=\"" + std::string(24, 'm') + "\" radius=\"1\" slices=\"8\"/>", "</demo>"}),
         XML_CONTENT_ERROR, 2,
         "Error in XML: bad\\.xml <CreateSphere> mesh name 'm{24}' is longer than 23 characters"},
        {"object name too long", Lines({"<demo>", kSphere, "<object name=\"" + std::string(20, 'o') + "\"/>", "</demo>"}),
         XML_CONTENT_ERROR, 3,
         "Error in XML: bad\\.xml <object> object name 'o{20}' is longer than 19 characters"},
        {"newscene before any object", Lines({"<demo>", "<newscene/>", kSphere, R"(<object name="o" mesh="ball"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 2, "Error in XML: bad\\.xml <newscene> before any <object>: .*"},
        {"archive name outside the content", Lines({"<demo>", R"(<zfile filename="../other.pak"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 2, "Error in XML: bad\\.xml <zfile> names \\.\\./other\\.pak: .*relative.*"},
        // Every attribute that names a file: a name that cannot name content
        // ends the load, whatever the element does with a missing file.
        {"mesh file outside the content", Lines({"<demo>", R"(<loadlwo filename="/etc/passwd"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 2,
         "Error in XML: bad\\.xml <loadlwo> names /etc/passwd: content names are relative .*"},
        {"motion file outside the content", Lines({"<demo>", kSphere, R"(<object name="o" mesh="ball" motion="/etc/passwd"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 3,
         "Error in XML: bad\\.xml <object> names /etc/passwd: content names are relative .*"},
        {"camera motion in the parent folder", Lines({"<demo>", "<scene>", R"(<camera motion="..\evil.mot"/>)", "</scene>", "</demo>"}),
         XML_CONTENT_ERROR, 3,
         "Error in XML: bad\\.xml <camera> names \\.\\.\\\\evil\\.mot: content names are relative .*"},
        {"image motion on a drive", Lines({"<demo>", kSphere, R"(<object name="o" mesh="ball">)", R"(<image name="i" motion="C:/windows/win.ini"/>)", "</object>", "</demo>"}),
         XML_CONTENT_ERROR, 4,
         "Error in XML: bad\\.xml <image> names C:/windows/win\\.ini: content names are relative .*"},
        {"image file that is a device", Lines({"<demo>", kSphere, R"(<object name="o" mesh="ball">)", R"(<image name="i" filename="con.png"/>)", "</object>", "</demo>"}),
         XML_CONTENT_ERROR, 4,
         "Error in XML: bad\\.xml <image> names con\\.png: content names are relative .*"},
        {"texture file outside the content", Lines({"<demo>", R"(<loadtexture filename="../t.png"/>)", "</demo>"}),
         XML_CONTENT_ERROR, 2,
         "Error in XML: bad\\.xml <loadtexture> names \\.\\./t\\.png: content names are relative .*"},
        {"motion name too long for a file", Lines({"<demo>", kSphere, "<object name=\"o\" mesh=\"ball\" motion=\"" + std::string(40, 'm') + "\"/>", "</demo>"}),
         XML_CONTENT_ERROR, 3,
         "Error in XML: bad\\.xml <object> names m{40}: file names are at most 31 characters"},
        {"mesh without a file", Lines({"<demo>", "<scene>", R"(<loadlwo name="hull"/>)", "</scene>", "</demo>"}),
         XML_CONTENT_ERROR, 3, "Error in XML: bad\\.xml <loadlwo> 'hull': No Filename specified!"},
        {"archive without a name", Lines({"<demo>", "<zfile/>", "</demo>"}), XML_ZFILE_NO_NAME, 2,
         "zfile: No Filename specified!"},
        {"archive that cannot be opened", Lines({"<demo>", R"(<zfile filename="nothere.pak"/>)", "</demo>"}),
         XML_ZFILE_NOT_OPENED, 2,
         "ERROR:                    XML: Zfile  \\(nothere\\.pak\\)  -  could not be opened!"},
    };
    for (const ErrorCase& c : cases) {
        Scene scene;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        XmlError error = scene.LoadXML(MakeMemFile("bad.xml", c.text), 0);
        testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error.kind, c.kind) << c.what << ": " << error.text;
        EXPECT_STREQ(error.file, "bad.xml") << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.text;
        EXPECT_TRUE(std::regex_match(error.text, std::regex(c.match)))
            << c.what << ": " << error.text;
        // The loader shows nothing of its error: the program decides.
        EXPECT_EQ(err.find(error.text), std::string::npos) << c.what << ": " << err;
    }
    // Still here, and the next description loads as if nothing had happened.
    Scene scene;
    testing::internal::CaptureStdout();
    XmlError error = scene.LoadXML(
        MakeMemFile("good.xml", Lines({"<demo>", kSphere, R"(<object name="o" mesh="ball"/>)", "</demo>"})), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error.kind, XML_NO_ERROR) << error.text;
    EXPECT_EQ(error.text[0], 0);
    EXPECT_EQ(scene.objectCount, 1);
}

// A chain of 300,000 newscene elements, then an error: the error comes
// back, and the scenes are released one after the other (a destructor that
// reached down the chain would take a stack frame per scene and overflow).
// Each of those scenes is kept small: no table of texture slots.
TEST_F(XMLErrorTest, AnErrorAfterAVeryLongChainOfNewScenesIsReported) {
    const int kScenes = 300000;
    std::string text = Lines({"<demo>", kSphere, R"(<object name="o" mesh="ball"/>)"});
    for (int i = 0; i < kScenes; i++) text += "<newscene/>\r\n";
    text += Lines({R"(<object name="x" mesh="nomesh"/>)", "</demo>"});
    {
        Scene scene;
        testing::internal::CaptureStdout();
        XmlError error = scene.LoadXML(MakeMemFile("deep.xml", text), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(error.kind, XML_CONTENT_ERROR);
        EXPECT_STREQ(error.text, "Error in XML:  No mesh with the name nomesh found! (object x)");
        EXPECT_EQ(error.line, 3 + kScenes + 1);
        int chain = 0, withSlots = 0;
        for (Scene* s = scene.childScene; s; s = s->childScene) {
            chain++;
            if (s->textures) withSlots++;
        }
        EXPECT_EQ(chain, kScenes);
        EXPECT_EQ(withSlots, 0);
        EXPECT_NE(scene.textures, nullptr);  // the part's own scene keeps its slots
    }  // released here: a crash would end the test program
}

// Lines are up to 1023 characters besides their line end, whether the file
// ends its lines with CR LF or LF alone.
TEST_F(XMLErrorTest, TheLineLimitIsTheSameForCrLfAndLf) {
    struct LineCase {
        const char* ending;
        int length;  // characters of the second line, besides its end
        bool accepted;
    } cases[] = {
        {"\r\n", 1022, true}, {"\r\n", 1023, true}, {"\r\n", 1024, false},
        {"\n", 1022, true},    {"\n", 1023, true},    {"\n", 1024, false},
    };
    for (const LineCase& c : cases) {
        std::string e = c.ending;
        std::string comment = "<!--" + std::string((size_t)c.length - 7, 'c') + "-->";
        ASSERT_EQ(comment.size(), (size_t)c.length);
        std::string text = "<demo>" + e + comment + e + kSphere + e +
                           R"(<object name="o" mesh="ball"/>)" + e + "</demo>" + e;
        Scene scene;
        testing::internal::CaptureStdout();
        XmlError error = scene.LoadXML(MakeMemFile("lines.xml", text), 0);
        testing::internal::GetCapturedStdout();
        const char* what = e.size() == 2 ? "CR LF" : "LF";
        if (c.accepted) {
            EXPECT_EQ(error.kind, XML_NO_ERROR) << what << " " << c.length << ": " << error.text;
            EXPECT_EQ(scene.objectCount, 1) << what << " " << c.length;
        } else {
            EXPECT_EQ(error.kind, XML_CONTENT_ERROR) << what << " " << c.length;
            EXPECT_EQ(error.line, 2) << what << " " << c.length;
            EXPECT_STREQ(error.text,
                         "Error in XML: lines.xml has a line without a line feed or longer than 1023 characters")
                << what << " " << c.length;
        }
    }
}

// The load stops at its first error: what follows is neither read nor
// built, and only that error is reported.
TEST_F(XMLErrorTest, TheFirstErrorStopsTheLoad) {
    Scene scene;
    testing::internal::CaptureStdout();
    XmlError error = scene.LoadXML(
        MakeMemFile("two.xml", Lines({"<demo>", kSphere,
                                      R"(<CreateSphere name="s" radius="0" slices="8"/>)",
                                      R"(<CreateSphere name="late" radius="1" slices="8"/>)",
                                      R"(<CreateSphere name="t" radius="1"/>)", "</demo>"})),
        0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(error.text, "Error in XML: s has incorrect radius");
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(scene.meshCount, 1);  // the sphere before the error stays
    EXPECT_EQ(out.find("late"), std::string::npos) << out;
}

// An error inside a tag that matches several keywords ("c" is a leading
// part of both CreateSphere and camera) leaves the tag's later keywords
// without effect: the camera gets no new motion.
TEST_F(XMLErrorTest, AnErrorLeavesTheTagsOtherKeywordsWithoutEffect) {
    Scene scene;
    SceneObject* camera = scene.camera;
    Motion* before = camera->motion;
    XmlError error = scene.LoadXML(
        MakeMemFile("c.xml", Lines({"<demo>", R"(<c name="s" radius="0" slices="8"/>)", "</demo>"})),
        0);
    EXPECT_STREQ(error.text, "Error in XML: s has incorrect radius");
    EXPECT_EQ(camera->motion, before);  // camera's handler did not run
}

}  // namespace
