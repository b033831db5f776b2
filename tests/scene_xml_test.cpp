// The XML scene loader: name matching, the readers and the -1 rule, every
// element, the error exits and the refusals of over-long text.
#include <minizip/unzip.h>
#include <unistd.h>

#include <cmath>

#include <cstring>
#include <string>

#include "media/datapack.h"
#include "scene/xml_loader.h"
#include "tests/scene_test_util.h"

namespace {

class XMLTest : public SceneTest {};
using XMLDeathTest = XMLTest;

// A scene description of these lines, each ended by CR LF.
MemFile XML(std::initializer_list<std::string> lines, const char* name = "scene.xml") {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return MakeMemFile(name, text);
}

// Loads with stdout captured; returns what the loader printed.
std::string Load(Scene& scene, MemFile file, float timeOffset = 0) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(scene.LoadXML(file, timeOffset), 1);
    return testing::internal::GetCapturedStdout();
}

const char* kSphere = R"(<CreateSphere name="ball" radius="2" slices="8"/>)";

TEST(XMLNames, MatchByLeadingPartIgnoringCase) {
    struct Case {
        const char* name;
        const char* keyword;
        int match;
    } cases[] = {
        {"object", "object", 1}, {"Object", "object", 1}, {"obj", "object", 1},
        {"OBJ", "object", 1},    {"objects", "object", 0}, {"objx", "object", 0},
        {"createsphere", "CreateSphere", 1}, {"c", "camera", 1}, {"pos", "pos_x", 1},
        {"scene", "newscene", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesKeyword(c.name, c.keyword), c.match) << c.name << " " << c.keyword;
}

TEST_F(XMLTest, ObjectTagsMatchByPrefixAndCase) {
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<Object Name="a" Mesh="ball"/>)",
                     R"(<obj name="b" mesh="BALL"/>)", R"(<objects name="c" mesh="ball"/>)",
                     "</demo>"}));
    ASSERT_EQ(scene.objectCount, 2);
    EXPECT_STREQ(scene.objects->name, "a");
    EXPECT_STREQ(scene.objects->next->name, "b");
    EXPECT_EQ(scene.objects->mesh, scene.meshes);
    ASSERT_NE(scene.objects->motion, nullptr);  // no motion file: a new empty Motion
    EXPECT_EQ(scene.objects->motion->KeyCount(), 0);
}

TEST_F(XMLTest, TheLastMatchingAttributeWins) {
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<object Name="first" name="second" mesh="ball"/>)",
                     R"(<object n="third" NAME="fourth" mesh="ball"/>)", "</demo>"}));
    ASSERT_EQ(scene.objectCount, 2);
    EXPECT_STREQ(scene.objects->name, "second");
    EXPECT_STREQ(scene.objects->next->name, "fourth");
}

TEST_F(XMLTest, OnlyADemoRootBuildsNothing) {
    Scene scene;
    std::string out = Load(scene, XML({"<demo>", "</demo>"}));
    EXPECT_EQ(scene.meshCount, 0);
    EXPECT_EQ(scene.objectCount, 0);
    EXPECT_EQ(scene.camera->motion, nullptr);
    EXPECT_EQ(out, "");
}

TEST_F(XMLTest, KeysFillTheChannelsTheyName) {
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<object name="o" mesh="ball">)",
                     R"(<key time="2" pos_x="1" alpha="0.5"/>)",
                     R"(<key time="1.99" pos_y="-1" rot_z="4" curve="1" pcurve="0"/>)",
                     R"(<key time="3" pos_x="-1" pos_y="2" scale_x="-2.5" rcurve="5"/>)",
                     "</object>", "</demo>"}));
    ASSERT_EQ(scene.objectCount, 1);
    const Motion& m = *scene.objects->motion;
    ASSERT_EQ(m.position.count, 2);  // pos_y -1 alone is absent
    ASSERT_EQ(m.alpha.count, 1);
    ASSERT_EQ(m.rotation.count, 1);
    ASSERT_EQ(m.scale.count, 1);
    const MotionKey* p = m.position.first;
    EXPECT_EQ(p->time, 60);
    EXPECT_EQ(p->curve, 0);
    EXPECT_EQ(p->value[0], 1.0f);
    EXPECT_EQ(p->value[1], 0.0f);
    EXPECT_EQ(p->value[2], 0.0f);
    EXPECT_EQ(p->tension + p->continuity + p->bias, 0.0f);
    const MotionKey* a = m.alpha.first;
    EXPECT_EQ(a->time, 60);
    EXPECT_EQ(a->value[0], 0.5f);
    EXPECT_EQ(a->value[1], 0.0f);
    const MotionKey* r = m.rotation.first;
    EXPECT_EQ(r->time, 59);  // 1.99 s x 30 truncated
    EXPECT_EQ(r->curve, 1);  // the tag's curve; pcurve applies to position only
    EXPECT_EQ(r->value[2], 4.0f);
    const MotionKey* p2 = p->next;
    EXPECT_EQ(p2->value[0], 0.0f);  // -1 reads as absent: 0
    EXPECT_EQ(p2->value[1], 2.0f);
    EXPECT_EQ(m.scale.first->value[0], -2.5f);
}

TEST_F(XMLTest, KeyParametersAndTimeOffset) {
    Scene scene;
    Load(scene,
         XML({"<demo>", kSphere, R"(<object name="o" mesh="ball">)",
              R"(<key time="1" pos_z="3" tension="0.25" continuity="-0.5" bias="2" pcurve="1"/>)",
              "</object>", "</demo>"}),
         0.5f);
    const MotionKey* k = scene.objects->motion->position.first;
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->time, 45);  // (1 + 0.5) x 30
    EXPECT_EQ(k->curve, 1);
    EXPECT_EQ(k->tension, 0.25f);
    EXPECT_EQ(k->continuity, -0.5f);
    EXPECT_EQ(k->bias, 2.0f);
}

TEST_F(XMLTest, OutOfRangeNumbersAreHeldNotUndefined) {
    Scene scene;
    Load(scene, XML({"<demo>", R"(<CreateSphere name="big" radius="1e300" slices="4"/>)",
                     R"(<object name="o" mesh="big" start="-2e300">)",
                     R"(<key time="1e300" pos_x="1e300" pos_y="-1e39"/>)",
                     R"(<key time="nan" pos_z="2"/>)", "</object>", "</demo>"}));
    ASSERT_EQ(scene.objectCount, 1);
    EXPECT_TRUE(std::isinf(scene.meshes->frames[0][0].position[0]));
    EXPECT_TRUE(std::isinf(scene.objects->start) && scene.objects->start < 0);
    const MotionKey* k = scene.objects->motion->position.first;
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->time, 2147483647);
    EXPECT_TRUE(std::isinf(k->value[0]) && k->value[0] > 0);
    EXPECT_TRUE(std::isinf(k->value[1]) && k->value[1] < 0);
    ASSERT_NE(k->next, nullptr);
    EXPECT_EQ(k->next->time, 0);
}

TEST_F(XMLTest, CameraFovKeys) {
    Scene scene;
    Load(scene, XML({"<demo>", "<camera>", R"(<key time="1" fov="-1"/>)",
                     R"(<key time="1" fov="0.5"/>)", "</camera>", "</demo>"}));
    ASSERT_NE(scene.camera->motion, nullptr);
    ASSERT_EQ(scene.camera->motion->fov.count, 1);
    EXPECT_EQ(scene.camera->motion->fov.first->value[0], 0.5f);
    EXPECT_EQ(scene.camera->motion->fov.first->time, 30);
    EXPECT_EQ(scene.camera->motion->KeyCount(), 1);
}

TEST_F(XMLTest, MeshAttributeSelectsTheFirstMeshItLeads) {
    Scene scene;
    Load(scene, XML({"<demo>", R"(<CreateSphere name="ShipHull" radius="1" slices="4"/>)",
                     R"(<CreateSphere name="ShipTail" radius="1" slices="4"/>)",
                     R"(<object name="a" mesh="ship"/>)", R"(<object name="b" mesh="shipt"/>)",
                     R"(<object name="c"/>)", "</demo>"}));
    ASSERT_EQ(scene.objectCount, 3);
    EXPECT_STREQ(scene.objects->mesh->name, "ShipHull");
    EXPECT_STREQ(scene.objects->next->mesh->name, "ShipTail");
    EXPECT_STREQ(scene.objects->next->next->mesh->name, "ShipHull");
}

TEST_F(XMLTest, SpheresAndTheirMessage) {
    Scene scene;
    std::string out = Load(scene, XML({"<demo>", kSphere, "</demo>"}));
    EXPECT_EQ(out, "XML: 'ball' : CreateSphere(2.000000, 8)\n");
    ASSERT_EQ(scene.meshCount, 1);
    EXPECT_STREQ(scene.meshes->name, "ball");
    EXPECT_EQ(scene.meshes->vertexCount, 2 * 4 * 9);
    const float* p = scene.meshes->frames[0][0].position;
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2.0f, 1e-5f);
}

TEST_F(XMLTest, NewSceneTakesTheElementsAndIsOwnedByTheCallersScene) {
    Scene scene;
    Load(scene, XML({"<demo>", R"(<newscene fps="25">)", kSphere,
                     R"(<object name="o" mesh="ball">)", R"(<key time="2" pos_x="1"/>)",
                     "</object>", "</newscene>", "</demo>"}));
    EXPECT_EQ(scene.meshCount, 0);
    ASSERT_NE(scene.childScene, nullptr);
    Scene& child = *scene.childScene;
    EXPECT_EQ(child.fps, 25.0f);
    EXPECT_EQ(child.meshCount, 1);
    ASSERT_EQ(child.objectCount, 1);
    EXPECT_EQ(child.objects->motion->position.first->time, 50);
}

TEST_F(XMLTest, EveryNewSceneIsOwnedByTheCallersScene) {
    Scene scene;
    Load(scene, XML({"<demo>", "<scene>", "</scene>", R"(<newscene fps="10"/>)",
                     "<newscene>", kSphere, "</newscene>", "</demo>"}));
    ASSERT_NE(scene.childScene, nullptr);
    EXPECT_EQ(scene.childScene->fps, 10.0f);
    ASSERT_NE(scene.childScene->childScene, nullptr);
    EXPECT_EQ(scene.childScene->childScene->fps, 30.0f);
    EXPECT_EQ(scene.childScene->childScene->meshCount, 1);
    EXPECT_EQ(scene.childScene->childScene->childScene, nullptr);
}

TEST_F(XMLTest, ImageRenamesTheCurrentObjectAndSetsItsWindowInSeconds) {
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<object name="o" mesh="ball">)",
                     R"(<image name="pic" filename="x.png" start="1.5" end="4"/>)", "</object>",
                     R"(<object name="p" mesh="ball" start="1" end="2">)",
                     R"(<image name="q" end="-1"/>)", "</object>", "</demo>"}));
    ASSERT_EQ(scene.objectCount, 2);
    EXPECT_STREQ(scene.objects->name, "pic");
    EXPECT_EQ(scene.objects->start, 1.5f);
    EXPECT_EQ(scene.objects->end, 4.0f);
    EXPECT_STREQ(scene.objects->next->name, "q");
    EXPECT_EQ(scene.objects->next->start, 0.0f);
    EXPECT_EQ(scene.objects->next->end, 0.0f);
}

TEST_F(XMLTest, ObjectWindowIsKeptInFrames) {
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<object name="o" mesh="ball" start="1" end="2.5"/>)",
                     R"(<object name="p" mesh="ball"/>)", "</demo>"}));
    EXPECT_EQ(scene.objects->start, 30.0f);
    EXPECT_EQ(scene.objects->end, 75.0f);
    EXPECT_EQ(scene.objects->next->start, 0.0f);
    EXPECT_EQ(scene.objects->next->end, 0.0f);
}

TEST_F(XMLTest, KeysWithoutAnObjectOrMotionAreIgnoredWithAWarning) {
    Scene scene;
    std::string out;
    testing::internal::CaptureStderr();
    out = Load(scene, XML({"<demo>", R"(<key time="1" pos_x="1"/>)", kSphere,
                           R"(<object name="o" mesh="ball" motion="missing.mot">)",
                           R"(<key time="1" pos_x="1"/>)", R"(<image name="i"/>)", "</object>",
                           R"(<image name="j"/>)", "</demo>"}));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error Reading Motion memchunk (size 0)"), std::string::npos) << err;
    EXPECT_NE(out.find("XML: scene.xml: <key> outside <object> and <camera>; ignored"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<key> for an object whose motion file failed to load"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<image> outside <object> and <camera>"), std::string::npos) << out;
    ASSERT_EQ(scene.objectCount, 1);
    // The image gave the object a new empty Motion; the key before it was dropped.
    ASSERT_NE(scene.objects->motion, nullptr);
    EXPECT_EQ(scene.objects->motion->KeyCount(), 0);
    EXPECT_STREQ(scene.objects->name, "i");
}

TEST_F(XMLTest, ParseErrorsAreReportedForEveryLaterLineAndEarlierElementsStay) {
    Scene scene;
    std::string out = Load(scene, XML({"<demo>", kSphere, "<object <<", "<x/>", "</demo>"}));
    EXPECT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.objectCount, 0);
    size_t count = 0;
    for (size_t at = out.find("Parse error at line 1:\n"); at != std::string::npos;
         at = out.find("Parse error at line 1:\n", at + 1))
        count++;
    EXPECT_EQ(count, 3u) << out;
}

TEST_F(XMLTest, AttributesSplitOverLinesNeedABlank) {
    Scene scene;
    Load(scene, XML({"<demo>", R"(<CreateSphere name="ball")", R"( radius="2" slices="8"/>)",
                     "</demo>"}));
    EXPECT_EQ(scene.meshCount, 1);
    Scene joined;
    std::string out = Load(joined, XML({"<demo>", R"(<CreateSphere name="ball")",
                                        R"(radius="2" slices="8"/>)", "</demo>"}));
    EXPECT_EQ(joined.meshCount, 0);
    EXPECT_NE(out.find("Parse error"), std::string::npos);
}

TEST_F(XMLTest, LoadLWOBindsSurfacesAndMakesItsOwnLightmapSlot) {
    ScopedDir dir;
    WriteFile("cube.lwo", AsString(WriteLWO2(CubeModel())));
    Scene scene;
    strcpy(scene.textures[0].name, "other.png");
    strcpy(scene.textures[1].name, "CUBE.PNG");
    strcpy(scene.textures[2].name, "cube.png");
    scene.textures[1].id = 7;
    scene.textureCount = 3;
    std::string out = Load(scene, XML({"<demo>", R"(<loadlwo filename="cube.lwo" lightmap="lm"/>)",
                                       R"(<loadlwo name="plain" filename="cube.lwo"/>)", "</demo>"}));
    EXPECT_NE(out.find("XML: 'cube.lwo' : LoadLWO2(cube.lwo)\n"), std::string::npos) << out;
    ASSERT_EQ(scene.meshCount, 2);
    Mesh* m = scene.meshes;
    EXPECT_STREQ(m->name, "cube.lwo");
    EXPECT_EQ(m->triangleCount, 12);
    EXPECT_EQ(m->surfaceTexture[0], &scene.textures[1]);  // case ignored, lower slot wins
    ASSERT_NE(m->lightmap, nullptr);
    EXPECT_EQ(m->lightmap->id, 0);
    EXPECT_EQ(m->lightmap, m->ownLightmap);
    EXPECT_STREQ(m->next->name, "plain");
    EXPECT_EQ(m->next->lightmap, nullptr);
}

// --- exits --------------------------------------------------------------------

// The error report's box text goes to stderr; the status is -1.
void ExpectXMLError(std::initializer_list<std::string> lines, const std::string& text) {
    Scene scene;
    EXPECT_EXIT(
        {
            MessageBoxesEnabled = 0;
            scene.LoadXML(XML(lines), 0);
        },
        testing::ExitedWithCode(255), text);
}

TEST_F(XMLDeathTest, ContentErrorsEndWithTheErrorReport) {
    ExpectXMLError({"<demo>", kSphere, R"(<object name="cube" mesh="ball">)",
                    R"(<key pos_x="1"/>)", "</object>", "</demo>"},
                   "Error in XML: cube has key with no time param");
    ExpectXMLError({"<demo>", R"(<CreateSphere name="s" radius="0" slices="8"/>)", "</demo>"},
                   "Error in XML: s has incorrect radius");
    ExpectXMLError({"<demo>", R"(<CreateSphere name="s" radius="1"/>)", "</demo>"},
                   "Error in XML: s has incorrect number of slices");
    // 182 slices would need more than 32767 vertices.
    ExpectXMLError({"<demo>", R"(<CreateSphere name="s" radius="1" slices="182"/>)", "</demo>"},
                   "Error in XML: s has incorrect number of slices");
    ExpectXMLError({"<demo>", "<scene>", "</scene>", R"(<object name="o"/>)", "</demo>"},
                   "Error in XML:  <object> without a scene \\?\\?\\?\\?");
    ExpectXMLError({"<demo>", "<scene>", "</scene>", kSphere, "</demo>"},
                   "<loadlwo> without a scene");
    ExpectXMLError({"<demo>", R"(<object name="o" mesh="x"/>)", "</demo>"},
                   "No meshes defined!(.|\n)*No mesh with the name x found! \\(object o\\)");
    ExpectXMLError({"<demo>", R"(<loadlwo filename="nothere.lwo"/>)", "</demo>"},
                   "Error in XML: nothere.lwo Could not open");
    ExpectXMLError({"<demo>", R"(<loadlwo name="x"/>)", "</demo>"},
                   "No Filename specified!(.|\n)*Error in XML:  Could not open");
}

TEST_F(XMLDeathTest, OverLongTextIsRefusedNamingTheFileAndElement) {
    std::string name52(52, 'n'), num20 = "1." + std::string(18, '0');
    ExpectXMLError({"<demo>", "<object name=\"" + name52 + "\"/>", "</demo>"},
                   "scene.xml <object> attribute 'name' is longer than 51 characters");
    ExpectXMLError({"<demo>", "<CreateSphere name=\"s\" radius=\"" + num20 + "\" slices=\"8\"/>",
                    "</demo>"},
                   "scene.xml <CreateSphere> attribute 'radius' is longer than 19 characters");
    ExpectXMLError({"<demo>", "<CreateSphere name=\"" + std::string(24, 'm') +
                                  "\" radius=\"1\" slices=\"8\"/>",
                    "</demo>"},
                   "mesh name '" + std::string(24, 'm') + "' is longer than 23 characters");
    ExpectXMLError({"<demo>", kSphere, "<object name=\"" + std::string(20, 'o') + "\"/>",
                    "</demo>"},
                   "object name '" + std::string(20, 'o') + "' is longer than 19 characters");
    ExpectXMLError({"<demo>", "<!--" + std::string(1020, 'c') + "-->", "</demo>"},
                   "Error in XML: scene.xml has a line without a line feed");
}

TEST_F(XMLDeathTest, LastLineWithoutLineFeedEndsWithFailure) {
    Scene scene;
    EXPECT_EXIT(
        {
            MessageBoxesEnabled = 0;
            scene.LoadXML(MakeMemFile("cut.xml", "<demo>\r\n</demo>"), 0);
        },
        testing::ExitedWithCode(255), "cut.xml has a line without a line feed");
}

TEST_F(XMLDeathTest, ZFileFailuresEndWithAFailureStatus) {
    Scene scene;
    EXPECT_EXIT(
        {
            MessageBoxesEnabled = 0;
            scene.LoadXML(XML({"<demo>", "<zfile/>", "</demo>"}), 0);
        },
        testing::ExitedWithCode(kContentErrorStatus), "zfile: No Filename specified!");
    EXPECT_EXIT(
        {
            MessageBoxesEnabled = 0;
            dup2(2, 1);  // the message is printed on stdout
            scene.LoadXML(XML({"<demo>", R"(<zfile filename="nothere.pak"/>)", "</demo>"}), 0);
        },
        testing::ExitedWithCode(kContentErrorStatus),
        "ERROR:                    XML: Zfile  \\(nothere.pak\\)  -  could not be opened!");
}

TEST_F(XMLTest, ZFileSwitchesTheArchive) {
    ScopedDir dir;
    // The process-wide pack gets the test's archive; the previous one is
    // set aside (Open would close it) and put back afterwards.
    void* savedZip = Pack.zip;
    int savedOpen = Pack.isOpen;
    Pack.zip = nullptr;
    Pack.isOpen = 0;
    ASSERT_TRUE(WriteTestZip("other.pak", {{"inzip.lwo", AsString(WriteLWO2(CubeModel()))}}));
    Scene scene;
    std::string out = Load(scene, XML({"<demo>", R"(<zfile filename="other.pak"/>)",
                                       R"(<loadlwo filename="inzip.lwo"/>)", "</demo>"}));
    EXPECT_NE(out.find("XML: Zfile  (other.pak)\n"), std::string::npos) << out;
    EXPECT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.meshCount ? scene.meshes->triangleCount : 0, 12);
    if (Pack.zip) unzClose((unzFile)Pack.zip);
    Pack.zip = savedZip;
    Pack.isOpen = savedOpen;
}

}  // namespace
