// The XML scene loader: name matching, the readers and the -1 rule, every
// element, the error exits and the refusals of over-long text.
#include <minizip/unzip.h>
#include <unistd.h>

#include <cmath>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "driver/scene_error.h"
#include "media/datapack.h"
#include "scene/xml_loader.h"
#include "tests/scene_test_util.h"

namespace {

// The SceneTest base turns message boxes off before each test and puts the setting back
// afterwards. The second name for the same fixture exists because GoogleTest runs suites whose
// names end in DeathTest before the others.
class XMLTest : public SceneTest {};
using XMLDeathTest = XMLTest;

// A scene description of these lines, each ended by CR LF.
MemFile XML(std::initializer_list<std::string> lines, const char* name = "scene.xml") {
    std::string text;
    // The last line gets its ending too. The loader refuses a final line without a line feed, so a
    // text joined only between lines would fail in every test that uses this helper.
    for (const std::string& l : lines) text += l + "\r\n";
    return MakeMemFile(name, text);
}

// Loads with stdout captured; returns what the loader printed.
std::string Load(Scene& scene, MemFile file, float timeOffset = 0) {
    testing::internal::CaptureStdout();
    XmlError error = scene.LoadXML(file, timeOffset);
    // EXPECT rather than ASSERT: this function returns a value, which ASSERT does not allow, and
    // the capture begun above must be ended on every path.
    EXPECT_EQ(error.kind, XML_NO_ERROR) << error.text;
    return testing::internal::GetCapturedStdout();
}

// Most tests start with this sphere because an object needs a mesh to refer to. Its name "ball" is
// what their mesh attributes select.
const char* kSphere = R"(<CreateSphere name="ball" radius="2" slices="8"/>)";

// The relation runs one way: the name from the file must be a leading part of the keyword. So
// "obj" matches "object", the longer "objects" does not, and "scene" fails against "newscene"
// because it stands at the end and not at the front.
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
    // Two and not three: <objects> is longer than the keyword, so the tag is passed over without
    // an error and builds nothing.
    ASSERT_EQ(scene.objectCount, 2);
    EXPECT_STREQ(scene.objects->name, "a");
    EXPECT_STREQ(scene.objects->next->name, "b");
    // mesh="BALL" and mesh="ball" both reach the only sphere, which is therefore the head of the
    // mesh list.
    EXPECT_EQ(scene.objects->mesh, scene.meshes);
    ASSERT_NE(scene.objects->motion, nullptr);  // no motion file: a new empty Motion
    EXPECT_EQ(scene.objects->motion->KeyCount(), 0);
}

// Attributes are matched by the same leading-part rule as tags, so several in one tag can set the
// same value. In the second object "n" sets the name to "third", then "NAME" replaces it with
// "fourth".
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
    // A new scene has a camera but no motion for it. This also shows that a description without
    // <scene> loads into the caller's scene without complaint.
    EXPECT_EQ(scene.camera->motion, nullptr);
    EXPECT_EQ(out, "");
}

// Each key tag is split into one key per channel it gives a value for, and -1 counts as not given.
// The first tag makes position and alpha keys, the second only a rotation key, the third position
// and scale keys. Its rcurve makes no rotation key, since a curve setting alone is not a value.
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
    // Times are stored in whole frames at the scene's default of 30 per second: 2 s x 30 = 60.
    EXPECT_EQ(p->time, 60);
    EXPECT_EQ(p->curve, 0);
    EXPECT_EQ(p->value[0], 1.0f);
    EXPECT_EQ(p->value[1], 0.0f);
    EXPECT_EQ(p->value[2], 0.0f);
    EXPECT_EQ(p->tension + p->continuity + p->bias, 0.0f);
    const MotionKey* a = m.alpha.first;
    EXPECT_EQ(a->time, 60);
    // A channel with a single number keeps it in the first element of value and leaves the others
    // at 0.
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
    // The tag has no plain curve attribute, so this 1 can only come from pcurve, which sets the
    // position key's curve.
    EXPECT_EQ(k->curve, 1);
    EXPECT_EQ(k->tension, 0.25f);
    EXPECT_EQ(k->continuity, -0.5f);
    EXPECT_EQ(k->bias, 2.0f);
}

// Numbers beyond the float range are held at the largest finite float of
// their sign: nothing that reaches a mesh, key or window is infinite.
TEST_F(XMLTest, OutOfRangeNumbersAreHeldAtTheFloatRange) {
    const float kMax = std::numeric_limits<float>::max();
    Scene scene;
    Load(scene, XML({"<demo>", R"(<CreateSphere name="big" radius="1e300" slices="4"/>)",
                     R"(<object name="o" mesh="big" start="-2e300">)",
                     R"(<key time="1e300" pos_x="1e300" pos_y="-1e39"/>)",
                     R"(<key time="nan" pos_z="2"/>)", "</object>", "</demo>"}));
    ASSERT_EQ(scene.objectCount, 1);
    // The first vertex stands for the mesh: with a radius of 1e300 turned straight into a float,
    // its coordinates would be infinite or NaN.
    const float* p = scene.meshes->frames[0][0].position;
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    // Object windows are stored in frames, so the value is scaled by 30 after it is read. The
    // limit must hold after that step as well, or -kMax x 30 would become minus infinity.
    EXPECT_EQ(scene.objects->start, -kMax);
    const MotionKey* k = scene.objects->motion->position.first;
    ASSERT_NE(k, nullptr);
    // The largest 32-bit int. Converting a float beyond the int range is undefined in C++, so the
    // frame number has to be limited before the cast.
    EXPECT_EQ(k->time, 2147483647);
    EXPECT_EQ(k->value[0], kMax);
    EXPECT_EQ(k->value[1], -kMax);
    // Keys stay in the order of the description and are not sorted by time: the key at frame 0
    // follows the one at the largest frame number.
    ASSERT_NE(k->next, nullptr);
    EXPECT_EQ(k->next->time, 0);  // "nan" is no number: time 0
}

// Reading stops at the first character that cannot continue a decimal number, and what came before
// it counts. "  -0.25e+1x" gives -2.5, "2e+" drops its unfinished exponent and gives 2, and "0x10"
// gives the 0 before the x. Text that starts with no number gives 0.
TEST(XMLNumbers, OnlyDecimalTextIsANumber) {
    const double kMax = std::numeric_limits<float>::max();
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"2.5", 2.5},    {"  -0.25e+1x", -2.5}, {"+3", 3},      {".5", 0.5},
        {"5.", 5},       {"1.2.3", 1.2},        {"2e", 2},      {"2e+", 2},
        {"1e3", 1000},   {"-1", -1},            {"0x10", 0},    {"0X1p4", 0},
        {"inf", 0},      {"-INF", 0},           {"infinity", 0}, {"nan", 0},
        {"NaN(123)", 0}, {"x1", 0},             {".", 0},       {"-", 0},
        {"1e999", kMax}, {"-1e999", -kMax},     {"1e39", kMax}, {"3.4e38", 3.4e38},
    };
    // The comparison is exact and in double. 1.2 and 3.4e38 have no exact float form, so these
    // cases would fail if the reader rounded its result to float; only values past the float limit
    // are changed.
    for (const Case& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
}

// Hexadecimal, infinities and NaNs are not numbers: they read as 0, which
// the presence tests take as given, so nothing infinite or NaN reaches a
// key or the camera.
TEST_F(XMLTest, NonDecimalValuesReadAsZeroAndNothingIsNaNOrInfinite) {
    // The key tag below is spread over two strings, which become two lines of the description. The
    // second begins with a blank and closes the tag.
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<object name="o" mesh="ball" start="inf" end="0x10">)",
                     R"(<key time="1" pos_x="nan" pos_y="0x10" pos_z="inf" tension="nan")",
                     R"( rot_x="-inf" scale_x="1e400" alpha="NAN"/>)", "</object>",
                     "<camera>", R"(<key time="2" fov="inf" pos_x="0x1p3"/>)", "</camera>",
                     "</demo>"}));
    ASSERT_EQ(scene.objectCount, 1);
    const SceneObject& o = *scene.objects;
    EXPECT_EQ(o.start, 0.0f);
    EXPECT_EQ(o.end, 0.0f);
    const Motion& m = *o.motion;
    // The key exists although its three coordinates are unreadable. They read as 0, and only -1
    // means absent, so the tag still names the position channel.
    ASSERT_EQ(m.position.count, 1);
    EXPECT_EQ(m.position.first->value[0], 0.0f);
    EXPECT_EQ(m.position.first->value[1], 0.0f);
    EXPECT_EQ(m.position.first->value[2], 0.0f);
    EXPECT_EQ(m.position.first->tension, 0.0f);
    EXPECT_EQ(m.rotation.first->value[0], 0.0f);
    // 1e400 is decimal text, so unlike "inf" it is a number: it is held at the largest float
    // instead of reading as 0.
    EXPECT_EQ(m.scale.first->value[0], std::numeric_limits<float>::max());
    EXPECT_EQ(m.alpha.first->value[0], 0.0f);
    const Motion& cam = *scene.camera->motion;
    ASSERT_EQ(cam.fov.count, 1);
    EXPECT_EQ(cam.fov.first->value[0], 0.0f);
    EXPECT_EQ(cam.position.first->value[0], 0.0f);
}

TEST_F(XMLTest, CameraFovKeys) {
    Scene scene;
    Load(scene, XML({"<demo>", "<camera>", R"(<key time="1" fov="-1"/>)",
                     R"(<key time="1" fov="0.5"/>)", "</camera>", "</demo>"}));
    ASSERT_NE(scene.camera->motion, nullptr);
    // Both keys have the same time, so the value 0.5 shows which one was kept. The fov of -1
    // counts as absent, and that tag adds nothing.
    ASSERT_EQ(scene.camera->motion->fov.count, 1);
    EXPECT_EQ(scene.camera->motion->fov.first->value[0], 0.5f);
    EXPECT_EQ(scene.camera->motion->fov.first->time, 30);
    // The total over the channels is 1 too, so the dropped tag left no empty key in another
    // channel.
    EXPECT_EQ(scene.camera->motion->KeyCount(), 1);
}

// "ship" leads both names and takes the mesh defined first, while "shipt" leads only ShipTail. An
// object with no mesh attribute gets the first mesh, just as an empty name would.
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
    // Compared whole, so the sphere's line must be the only thing the load prints. The radius
    // shows six decimals, as printf's %f gives.
    EXPECT_EQ(out, "XML: 'ball' : CreateSphere(2.000000, 8)\n");
    ASSERT_EQ(scene.meshCount, 1);
    EXPECT_STREQ(scene.meshes->name, "ball");
    // The count is 2 x (slices / 2) x (slices + 1), which is 72 for 8 slices. The same sum for 182
    // slices gives 2 x 91 x 183 = 33306, which is why that number is refused further down.
    EXPECT_EQ(scene.meshes->vertexCount, 2 * 4 * 9);
    const float* p = scene.meshes->frames[0][0].position;
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2.0f, 1e-5f);
}

// The first object is there because <newscene> before any object is an error. After <newscene> the
// sphere, object and key go to the child, so each scene ends with one mesh and one object.
TEST_F(XMLTest, NewSceneTakesTheElementsAndIsOwnedByTheCallersScene) {
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<object name="first" mesh="ball"/>)",
                     R"(<newscene fps="25">)", kSphere,
                     R"(<object name="o" mesh="ball">)", R"(<key time="2" pos_x="1"/>)",
                     "</object>", "</newscene>", "</demo>"}));
    EXPECT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.objectCount, 1);
    ASSERT_NE(scene.childScene, nullptr);
    Scene& child = *scene.childScene;
    EXPECT_EQ(child.fps, 25.0f);
    EXPECT_EQ(child.meshCount, 1);
    ASSERT_EQ(child.objectCount, 1);
    // The key time uses the child's own rate: 2 s x 25 = 50, where the outer scene's 30 would give
    // 60.
    EXPECT_EQ(child.objects->motion->position.first->time, 50);
}

TEST_F(XMLTest, EveryNewSceneIsOwnedByTheCallersScene) {
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<object name="first" mesh="ball"/>)", "<scene>",
                     "</scene>", R"(<newscene fps="10"/>)", "<newscene>", kSphere,
                     "</newscene>", "</demo>"}));
    ASSERT_NE(scene.childScene, nullptr);
    EXPECT_EQ(scene.childScene->fps, 10.0f);
    // The scenes form a chain: the second new scene hangs from the first one, not beside it under
    // the caller's scene.
    ASSERT_NE(scene.childScene->childScene, nullptr);
    // The rate is not inherited. Without an fps attribute the scene starts at the default 30,
    // although the one before it has 10.
    EXPECT_EQ(scene.childScene->childScene->fps, 30.0f);
    EXPECT_EQ(scene.childScene->childScene->meshCount, 1);
    EXPECT_EQ(scene.childScene->childScene->childScene, nullptr);
}

// <image> stores its window as written, in seconds, while <object> converts its own to frames. The
// start of 1.5 therefore stays 1.5 and does not become 45.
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
    // The object set a window of 30 to 60 frames, and the image replaces both ends. A missing
    // start and an end of -1 each become 0, so the object's values do not survive an <image>
    // inside it.
    EXPECT_EQ(scene.objects->next->start, 0.0f);
    EXPECT_EQ(scene.objects->next->end, 0.0f);
}

TEST_F(XMLTest, ObjectWindowIsKeptInFrames) {
    Scene scene;
    Load(scene, XML({"<demo>", kSphere, R"(<object name="o" mesh="ball" start="1" end="2.5"/>)",
                     R"(<object name="p" mesh="ball"/>)", "</demo>"}));
    EXPECT_EQ(scene.objects->start, 30.0f);
    // 2.5 s x 30 = 75 frames. The second object gives no window and gets 0 for both ends.
    EXPECT_EQ(scene.objects->end, 75.0f);
    EXPECT_EQ(scene.objects->next->start, 0.0f);
    EXPECT_EQ(scene.objects->next->end, 0.0f);
}

TEST_F(XMLTest, KeysWithoutAnObjectOrMotionAreIgnoredWithAWarning) {
    Scene scene;
    // Warnings go to stderr, which is captured here, while Load captures stdout on its own. The
    // two captures do not disturb each other.
    testing::internal::CaptureStderr();
    Load(scene, XML({"<demo>", R"(<key time="1" pos_x="1"/>)", kSphere,
                     R"(<object name="o" mesh="ball" motion="missing.mot">)",
                     R"(<key time="1" pos_x="1"/>)", R"(<image name="i"/>)", "</object>",
                     R"(<image name="j"/>)", "</demo>"}));
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("missing.mot: Error Reading Motion memchunk (size 0)"), std::string::npos)
        << out;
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
    // No keys at all: neither the key before the object nor the one after the failed motion file
    // was kept and applied later.
    EXPECT_EQ(scene.objects->motion->KeyCount(), 0);
    // The name is "i" and not "j": the image after </object> had no current object and did not
    // rename the last one.
    EXPECT_STREQ(scene.objects->name, "i");
}

// The line feeds reach the parser: a tag may span lines with or without a
// blank, over CR LF or bare LF lines.
TEST_F(XMLTest, TagsSplitOverLinesParse) {
    // The second form has no leading blank, so only the line ending separates name="ball" from
    // radius. If the loader dropped line ends before parsing, the two attributes would run
    // together and the tag would not parse.
    const char* seconds[] = {R"( radius="2" slices="8"/>)", R"(radius="2" slices="8"/>)"};
    for (const char* second : seconds) {
        Scene scene;
        Load(scene, XML({"<demo>", R"(<CreateSphere name="ball")", second, "</demo>"}));
        EXPECT_EQ(scene.meshCount, 1) << second;
    }
    Scene bare;
    Load(bare, MakeMemFile("lf.xml", "<demo>\n<CreateSphere\nname=\"ball\"\nradius=\"2\" "
                                     "slices=\"8\"/>\n</demo>\n"));
    EXPECT_EQ(bare.meshCount, 1);
    // The condition keeps a failed load from reading through a null mesh list: the test then
    // reports a wrong name and goes on.
    EXPECT_STREQ(bare.meshCount ? bare.meshes->name : "", "ball");
}

TEST_F(XMLTest, LoadLWOBindsSurfacesAndMakesItsOwnLightmapSlot) {
    ScopedDir dir;
    WriteFile("cube.lwo", AsString(WriteLWO2(CubeModel())));
    Scene scene;
    // The slots are filled by hand to act as textures already present. Slot 0 has another name,
    // slot 1 the surface's image name in capitals and slot 2 the exact name, so a case-sensitive
    // search would pick slot 2 and fail below.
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
    // Without a name attribute the mesh takes its file name, which the second <loadlwo> overrides
    // with "plain".
    EXPECT_STREQ(m->name, "cube.lwo");
    // The cube has six four-sided faces, and each is split into two triangles.
    EXPECT_EQ(m->triangleCount, 12);
    EXPECT_EQ(m->surfaceTexture[0], &scene.textures[1]);  // case ignored, lower slot wins
    ASSERT_NE(m->lightmap, nullptr);
    EXPECT_EQ(m->lightmap->id, 0);
    // The lightmap is a slot belonging to the mesh and not an entry of the scene's texture table.
    // Its id is 0, so no texture has been loaded into it.
    EXPECT_EQ(m->lightmap, m->ownLightmap);
    EXPECT_STREQ(m->next->name, "plain");
    EXPECT_EQ(m->next->lightmap, nullptr);
}

// Many meshes and objects: every object still finds the first mesh whose
// name its mesh attribute leads, letter case aside, as a walk of the list
// would.
TEST_F(XMLTest, ObjectsFindTheFirstLeadingMeshAmongMany) {
    std::vector<std::string> lines = {"<demo>"};
    // The order is the point of this list. "alp" is an exact name, yet "ALP" must find "Alpha"
    // because that comes first and is also led by it; in the same way "beta" and "b" find "BETA2".
    // A lookup that preferred exact names would fail here.
    const char* names[] = {"Alpha", "alp", "BETA2", "beta", "Gamma", "alpha", "b"};
    for (const char* n : names)
        lines.push_back(std::string(R"(<CreateSphere name=")") + n + R"(" radius="1" slices="4"/>)");
    struct Case {
        const char* mesh;
        const char* expected;
    } cases[] = {{"alpha", "Alpha"}, {"ALP", "Alpha"}, {"al", "Alpha"}, {"beta", "BETA2"},
                 {"BETA2", "BETA2"}, {"b", "BETA2"},   {"g", "Gamma"},  {"", "Alpha"}};
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    for (const Case& c : cases)
        text += std::string(R"(<object name="o" mesh=")") + c.mesh + "\"/>\r\n";
    text += "</demo>\r\n";
    Scene scene;
    Load(scene, MakeMemFile("many.xml", text));
    // Objects are kept in the order of the description, so the list and the cases can be walked in
    // step.
    const SceneObject* o = scene.objects;
    for (const Case& c : cases) {
        ASSERT_NE(o, nullptr) << c.mesh;
        EXPECT_STREQ(o->mesh->name, c.expected) << c.mesh;
        o = o->next;
    }
    // The list must end exactly where the cases do, so no extra object was built.
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(scene.objectCount, 8);
}

// --- exits --------------------------------------------------------------------

// The loader returns its error; the program shows it and ends with its
// status, as the demo's loading step does (the loader's own returned errors
// are checked in scene_xml_errors_test.cpp).
void EndOnError(const XmlError& error) {
    int status = ReportSceneError(error);
    fflush(stdout);
    // EXPECT_EXIT fails if its statement simply returns, so the process has to end here with the
    // reported status.
    exit(status);
}

// The error report's box text goes to stderr; the status is 255.
void ExpectXMLError(std::initializer_list<std::string> lines, const std::string& text) {
    Scene scene;
    // The statement runs in a child process, so the load leaves this process's scene as it was.
    // The text is a regular expression searched for within the child's stderr, so it may be only
    // part of the message, and brackets and question marks in it need escaping.
    EXPECT_EXIT(
        {
            MessageBoxesEnabled = 0;
            EndOnError(scene.LoadXML(XML(lines), 0));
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
    // Two messages are expected in this order: a notice that there are no meshes, then the error
    // itself. The (.|\n)* between them lets the match run across lines.
    ExpectXMLError({"<demo>", R"(<object name="o" mesh="x"/>)", "</demo>"},
                   "No meshes defined!(.|\n)*No mesh with the name x found! \\(object o\\)");
    ExpectXMLError({"<demo>", R"(<loadlwo filename="nothere.lwo"/>)", "</demo>"},
                   "Error in XML: nothere.lwo Could not open");
    // A name does not stand in for a missing filename: the element is refused and the name only
    // helps to identify it.
    ExpectXMLError({"<demo>", R"(<loadlwo name="x"/>)", "</demo>"},
                   "Error in XML: scene.xml <loadlwo> 'x': No Filename specified!");
}

TEST_F(XMLDeathTest, OverLongTextIsRefusedNamingTheFileAndElement) {
    // Both are one character over their limit: 52 against 51 for a name, and 2 + 18 = 20 against
    // 19 for a number.
    std::string name52(52, 'n'), num20 = "1." + std::string(18, '0');
    ExpectXMLError({"<demo>", "<object name=\"" + name52 + "\"/>", "</demo>"},
                   "scene.xml <object> attribute 'name' is longer than 51 characters");
    ExpectXMLError({"<demo>", "<CreateSphere name=\"s\" radius=\"" + num20 + "\" slices=\"8\"/>",
                    "</demo>"},
                   "scene.xml <CreateSphere> attribute 'radius' is longer than 19 characters");
    // 24 characters pass the general limit of 51 for a name attribute and fail only the tighter
    // one for mesh names, so this reaches a different check from the case above. The object name
    // of 20 characters below does the same.
    ExpectXMLError({"<demo>", "<CreateSphere name=\"" + std::string(24, 'm') +
                                  "\" radius=\"1\" slices=\"8\"/>",
                    "</demo>"},
                   "mesh name '" + std::string(24, 'm') + "' is longer than 23 characters");
    ExpectXMLError({"<demo>", kSphere, "<object name=\"" + std::string(20, 'o') + "\"/>",
                    "</demo>"},
                   "object name '" + std::string(20, 'o') + "' is longer than 19 characters");
    // The comment line is 4 + 1020 + 3 = 1027 characters, over the 1023 allowed. It does end with
    // a line feed; one message serves both faults.
    ExpectXMLError({"<demo>", "<!--" + std::string(1020, 'c') + "-->", "</demo>"},
                   "Error in XML: scene.xml has a line without a line feed");
}

// A description that does not parse, holds a NUL byte, is blank, or puts
// everything into a scene no part shows stops the program naming the file
// (and the line), like every other fatal description error.
TEST_F(XMLDeathTest, DescriptionsThatDoNotParseStopNamingTheFileAndLine) {
    struct Case {
        const char* what;
        // A std::string and not a C string, because two cases contain a NUL byte. They are built
        // with an explicit length, since a bare literal would be cut at the NUL.
        std::string text;
        const char* message;
    } cases[] = {
        {"bad tag", "<demo>\r\n<CreateSphere name=\"b\" radius=\"1\" slices=\"8\"/>\r\n\r\n<object <<\r\n</demo>\r\n",
         "Error in XML: bad.xml parse error at line 4: not well-formed \\(invalid token\\)"},
        {"unclosed root", "<demo>\r\n<scene>\r\n</demo>\r\n",
         "Error in XML: bad.xml parse error at line 3: mismatched tag"},
        {"junk after the root", "<demo/>\r\n<demo/>\r\n",
         "Error in XML: bad.xml parse error at line 2: junk after document element"},
        {"blank", "\r\n   \r\n\r\n", "Error in XML: bad.xml parse error at line 4: no element found"},
        {"NUL byte", std::string("<demo>\r\n<scene>\r\n<sce\0ne/>\r\n</demo>\r\n", 32),
         "Error in XML: bad.xml has a NUL byte at line 3"},
        {"NUL before LF", std::string("<demo>\r\n</demo>\0\n", 17),
         "Error in XML: bad.xml has a NUL byte at line 2"},
        {"newscene first", "<demo>\r\n<newscene/>\r\n<CreateSphere name=\"b\" radius=\"1\" slices=\"8\"/>\r\n<object name=\"o\" mesh=\"b\"/>\r\n</demo>\r\n",
         "Error in XML: bad.xml <newscene> before any <object>"},
    };
    for (const Case& c : cases) {
        Scene scene;
        EXPECT_EXIT(
            {
                MessageBoxesEnabled = 0;
                EndOnError(scene.LoadXML(MakeMemFile("bad.xml", c.text), 0));
            },
            testing::ExitedWithCode(255), c.message)
            << c.what;
    }
}

TEST_F(XMLDeathTest, ZFileNamesThatLeaveTheContentAreRefused) {
    // An absolute path, one that starts in the parent folder, one that enters a folder and then
    // climbs out past it, and the parent folder itself. The third shows that checking only the
    // start of the name is not enough.
    for (const char* name : {"/tmp/other.pak", "../other.pak", "data/../../other.pak", ".."}) {
        Scene scene;
        EXPECT_EXIT(
            {
                MessageBoxesEnabled = 0;
                EndOnError(scene.LoadXML(
                    XML({"<demo>", std::string("<zfile filename=\"") + name + "\"/>", "</demo>"}),
                    0));
            },
            testing::ExitedWithCode(255), "Error in XML: scene.xml <zfile> names .*relative")
            << name;
    }
}

// The XML itself is complete here. It is refused because every line, the last included, must end
// with a line feed.
TEST_F(XMLDeathTest, LastLineWithoutLineFeedEndsWithFailure) {
    Scene scene;
    EXPECT_EXIT(
        {
            MessageBoxesEnabled = 0;
            EndOnError(scene.LoadXML(MakeMemFile("cut.xml", "<demo>\r\n</demo>"), 0));
        },
        testing::ExitedWithCode(255), "cut.xml has a line without a line feed");
}

TEST_F(XMLDeathTest, ZFileFailuresEndWithAFailureStatus) {
    // One scene serves both checks, because each load happens in a child process and changes
    // nothing here.
    Scene scene;
    EXPECT_EXIT(
        {
            MessageBoxesEnabled = 0;
            EndOnError(scene.LoadXML(XML({"<demo>", "<zfile/>", "</demo>"}), 0));
        },
        testing::ExitedWithCode(kContentErrorStatus), "zfile: No Filename specified!");
    // The data pack reports its own reason first and the loader's error follows, so the pattern
    // asks for both in that order.
    EXPECT_EXIT(
        {
            MessageBoxesEnabled = 0;
            EndOnError(
                scene.LoadXML(XML({"<demo>", R"(<zfile filename="nothere.pak"/>)", "</demo>"}), 0));
        },
        testing::ExitedWithCode(kContentErrorStatus),
        "Data pack nothere.pak cannot be read: not found(.|\n)*"
        "ERROR:                    XML: Zfile  \\(nothere.pak\\)  -  could not be opened!");
}

TEST_F(XMLTest, ZFileSwitchesTheArchive) {
    ScopedDir dir;
    // The process-wide pack gets the test's archive; the previous one is
    // set aside (Open would close it) and put back afterwards.
    void* savedZip = Pack.zip;
    // The handle and the open flag describe one state, so they are saved, cleared and restored
    // together.
    int savedOpen = Pack.isOpen;
    Pack.zip = nullptr;
    Pack.isOpen = 0;
    ASSERT_TRUE(WriteTestZip("other.pak", {{"inzip.lwo", AsString(WriteLWO2(CubeModel()))}}));
    Scene scene;
    std::string out = Load(scene, XML({"<demo>", R"(<zfile filename="other.pak"/>)",
                                       R"(<loadlwo filename="inzip.lwo"/>)", "</demo>"}));
    EXPECT_NE(out.find("XML: Zfile  (other.pak)\n"), std::string::npos) << out;
    // From here to the end the checks are EXPECT, not ASSERT: an early return would leave the
    // process-wide pack on this test's archive for the tests that follow.
    EXPECT_EQ(scene.meshCount, 1);
    // The model was written only into the archive and not as a loose file, so the cube's 12
    // triangles show that the mesh was read from the newly opened pack.
    EXPECT_EQ(scene.meshCount ? scene.meshes->triangleCount : 0, 12);
    // The test's archive is closed before the saved handle is put back, because the assignment
    // below overwrites the only pointer to it.
    if (Pack.zip) unzClose((unzFile)Pack.zip);
    Pack.zip = savedZip;
    Pack.isOpen = savedOpen;
}

}  // namespace
