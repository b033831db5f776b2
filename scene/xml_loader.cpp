// Scene descriptions in XML, parsed with expat line by line. Only start and
// end tags matter; character data is ignored. Element and attribute names
// match by leading part (see MatchesKeyword) and the last matching attribute
// of a tag wins. Values are read by three readers (text, number, integer);
// an empty text reads as -1, and -1 stands for "absent" throughout.
#include "scene/xml_loader.h"

#include <expat.h>
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/msgbox.h"
#include "media/datapack.h"
#include "scene/scene.h"

namespace {

constexpr int kLineSize = 1024;
constexpr int kValueSize = 52;   // attribute values: at most 51 characters
constexpr int kNumberSize = 20;  // numeric values: at most 19 characters

// The meshes of one scene by name, for the object element's lookup: the
// first mesh in list order whose name begins with the wanted text, letter
// case aside. A trie over the lower-cased names whose every node keeps the
// first mesh that passed through it answers in the length of the text,
// however many meshes the scene has.
struct MeshNameIndex {
    std::vector<Mesh*> first{nullptr};          // per node; node 0 is the root
    std::unordered_map<uint64_t, int> children;  // node << 8 | byte -> node
};

int Lower(char c) {
    unsigned char b = (unsigned char)c;
    return b >= 'A' && b <= 'Z' ? b + 32 : b;
}

void IndexMesh(MeshNameIndex& index, Mesh* mesh) {
    int node = 0;
    if (!index.first[0]) index.first[0] = mesh;
    for (const char* c = mesh->name; *c; c++) {
        uint64_t key = (uint64_t)node << 8 | (uint64_t)Lower(*c);
        auto it = index.children.find(key);
        if (it == index.children.end()) {
            it = index.children.emplace(key, (int)index.first.size()).first;
            index.first.push_back(nullptr);
        }
        node = it->second;
        if (!index.first[node]) index.first[node] = mesh;
    }
}

Mesh* FindMesh(const MeshNameIndex& index, const char* prefix) {
    int node = 0;
    for (const char* c = prefix; *c; c++) {
        auto it = index.children.find((uint64_t)node << 8 | (uint64_t)Lower(*c));
        if (it == index.children.end()) return nullptr;
        node = it->second;
    }
    return index.first[node];
}

// The state of the one load in progress (LoadXML is not re-entrant).
struct LoaderState {
    Scene* root = nullptr;  // the scene LoadXML was called on
    Scene* scene = nullptr;  // the scene elements add to; null after </scene>
    SceneObject* object = nullptr;  // what key and image address, or null
    float timeOffset = 0;  // seconds added to every key time
    const char* fileName = "";
    const char* element = "";  // start tag being handled, for error reports
    XML_Parser parser = nullptr;
    std::exception_ptr fatal;  // what XMLFatalExit threw inside a handler
    bool outOfMemory = false;  // an allocation failed inside a handler
    // Tails kept so that n elements cost time proportional to n: the scene
    // the three below describe, its last mesh and object, its meshes by
    // name, and the last scene of the root's newscene chain.
    Scene* tailScene = nullptr;
    Mesh* lastMesh = nullptr;
    SceneObject* lastObject = nullptr;
    MeshNameIndex meshNames;
    Scene* lastChild = nullptr;
};
LoaderState State;

// Points the kept tails at the current scene; a scene the loader meets for
// the first time is walked once.
void FollowScene() {
    if (State.tailScene == State.scene) return;
    State.tailScene = State.scene;
    State.lastMesh = nullptr;
    State.lastObject = nullptr;
    State.meshNames = MeshNameIndex();
    for (Mesh* m = State.scene->meshes; m; m = m->next) {
        IndexMesh(State.meshNames, m);
        State.lastMesh = m;
    }
    for (SceneObject* o = State.scene->objects; o; o = o->next) State.lastObject = o;
}

Mesh* AddMesh() {
    FollowScene();
    State.lastMesh = State.scene->AddMeshAfter(State.lastMesh);
    return State.lastMesh;
}

// Value of the last attribute whose name matches `wanted`, or null.
const char* FindAttribute(const char** attrs, const char* wanted) {
    const char* value = nullptr;
    for (int i = 0; attrs[i]; i += 2)
        if (MatchesKeyword(attrs[i], wanted)) value = attrs[i + 1];
    return value;
}

void RefuseLong(const char* attribute, int limit) {
    char text[200];
    snprintf(text, sizeof(text), "<%.40s> attribute '%s' is longer than %d characters",
             State.element, attribute, limit);
    XMLError(State.fileName, text);
}

// Text reader: the attribute's value in a 52-byte buffer, "" when missing.
void ReadText(const char** attrs, const char* wanted, char (&out)[kValueSize]) {
    const char* v = FindAttribute(attrs, wanted);
    if (!v) v = "";
    if (strlen(v) >= kValueSize) RefuseLong(wanted, kValueSize - 1);
    memcpy(out, v, strlen(v) + 1);
}

// The numeric text of an attribute in a 20-byte buffer.
void ReadNumberText(const char** attrs, const char* wanted, char (&out)[kNumberSize]) {
    char text[kValueSize];
    ReadText(attrs, wanted, text);
    if (strlen(text) >= kNumberSize) RefuseLong(wanted, kNumberSize - 1);
    memcpy(out, text, strlen(text) + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double ReadDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    const char* start = p;
    if (*p == '+' || *p == '-') p++;
    int digits = 0;
    while (IsDigit(*p)) p++, digits++;
    if (*p == '.') {
        p++;
        while (IsDigit(*p)) p++, digits++;
    }
    if (digits == 0) return 0.0;  // no number: "inf", "nan", "x", "."
    // An exponent counts only with digits after it ("2e" reads as 2).
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') e++;
        if (IsDigit(*e)) {
            p = e;
            while (IsDigit(*p)) p++;
        }
    }
    // Only the decimal text is converted, so strtod never sees hexadecimal,
    // infinities or NaNs; the value is held inside the float range.
    char number[kValueSize];
    size_t n = (size_t)(p - start);
    if (n >= sizeof(number)) n = sizeof(number) - 1;
    memcpy(number, start, n);
    number[n] = 0;
    double v = strtod(number, nullptr);
    const double kMax = 3.4028234663852886e38;
    return v > kMax ? kMax : (v < -kMax ? -kMax : v);
}

namespace {

// Number reader: the decimal number at the start of the text (see
// ReadDecimal); text without one gives 0, empty text -1.0.
double ReadNumber(const char** attrs, const char* wanted) {
    char text[kNumberSize];
    ReadNumberText(attrs, wanted, text);
    if (!text[0]) return -1.0;
    return ReadDecimal(text);
}

// Integer reader, in the same manner; empty text gives -1.
int ReadInteger(const char** attrs, const char* wanted) {
    char text[kNumberSize];
    ReadNumberText(attrs, wanted, text);
    if (!text[0]) return -1;
    long v = strtol(text, nullptr, 10);
    if (v > 2147483647L) v = 2147483647L;
    if (v < -2147483647L - 1) v = -2147483647L - 1;
    return (int)v;
}

// Presence test: the integer reader is not -1. File names are tested too,
// so only their leading characters are converted (any text of more than 19
// characters cannot read as -1 past its first 19).
bool Present(const char** attrs, const char* wanted) {
    char text[kValueSize];
    ReadText(attrs, wanted, text);
    if (!text[0]) return false;
    text[kNumberSize - 1] = 0;
    return strtol(text, nullptr, 10) != -1;
}

// A value that reads as exactly -1.0 is absent and becomes `otherwise`.
float ValueOr(const char** attrs, const char* wanted, float otherwise) {
    double v = ReadNumber(attrs, wanted);
    return v == -1.0 ? otherwise : NarrowToFloat(v);
}

// A key time in frames, truncated toward zero; times beyond the int range
// are held at its ends and a time that is not a number gives frame 0.
int FrameNumber(double frames) {
    if (frames != frames) return 0;
    if (frames >= 2147483647.0) return 2147483647;
    if (frames <= -2147483648.0) return -2147483647 - 1;
    return (int)frames;
}

// Copies a name into a record field, refusing names that do not fit.
template <size_t N>
void CopyName(char (&field)[N], const char* value, const char* what) {
    if (strlen(value) >= N) {
        char text[200];
        snprintf(text, sizeof(text), "<%.40s> %s '%s' is longer than %d characters",
                 State.element, what, value, (int)N - 1);
        XMLError(State.fileName, text);
    }
    memcpy(field, value, strlen(value) + 1);
}

void Warn(const char* what) {
    fprintf(stderr, "XML: %s: <%s> %s; ignored\n", State.fileName, State.element, what);
}

void NeedScene(const char* element) {
    if (State.scene) return;
    char text[64];
    snprintf(text, sizeof(text), "<%s> without a scene ????", element);
    XMLError("", text);
}

// The motion of a new object or of the camera: from the motion file when
// the attribute is present, else a new empty Motion. A motion file that is
// refused leaves the object's motion as it was.
void GiveMotion(SceneObject* object, const char** attrs) {
    if (Present(attrs, "motion")) {
        char file[kValueSize];
        ReadText(attrs, "motion", file);
        object->LoadMotion(Pack.Load(file));
    } else {
        object->SetMotion(new Motion());
    }
}

void OnNewScene(const char** attrs) {
    // Everything after a newscene goes to the new scene, which no part
    // shows: before any object the part's own scene would stay empty and
    // the part would play black.
    if (!State.root->objects)
        XMLError(State.fileName, "<newscene> before any <object>: the scene shown would be empty");
    Scene* scene = new Scene();
    scene->fps = ValueOr(attrs, "fps", 30.0f);
    // The scene that LoadXML was called on owns the new one (at the end of
    // its chain of child scenes), even after the end tag of a scene.
    if (!State.lastChild) {
        State.lastChild = State.root;
        while (State.lastChild->childScene) State.lastChild = State.lastChild->childScene;
    }
    State.lastChild->childScene = scene;
    State.lastChild = scene;
    State.scene = scene;
}

void OnZFile(const char** attrs) {
    char file[kValueSize];
    ReadText(attrs, "filename", file);
    if (!file[0]) {
        ShowMessageBox("zfile: No Filename specified!", "");
        XMLFatalExit(kContentErrorStatus);
    }
    if (!IsContentName(file)) {
        char text[160];
        snprintf(text, sizeof(text), "<zfile> names %s: %s", file, kContentNameRule);
        XMLError(State.fileName, text);
    }
    if (!Pack.Open(file)) {
        fprintf(stderr, "ERROR:                    XML: Zfile  (%s)  -  could not be opened!\n",
                file);
        fflush(stderr);
        XMLFatalExit(kContentErrorStatus);
    }
    printf("XML: Zfile  (%s)\n", file);
}

void OnLoadLWO(const char** attrs) {
    char name[kValueSize], file[kValueSize];
    ReadText(attrs, "name", name);
    ReadText(attrs, "filename", file);
    if (!name[0]) memcpy(name, file, sizeof(name));
    if (!file[0]) ShowMessageBox("No Filename specified!", "");
    NeedScene("loadlwo");
    Mesh* mesh = AddMesh();
    printf("XML: '%s' : LoadLWO2(%s)\n", name, file);
    if (!mesh->LoadLWO2(Pack.Load(file))) XMLError(file, "Could not open");
    State.scene->BindSurfaces(mesh);
    CopyName(mesh->name, name, "mesh name");
    IndexMesh(State.meshNames, mesh);
    if (Present(attrs, "lightmap")) {
        mesh->ownLightmap = new TextureEntry();
        mesh->lightmap = mesh->ownLightmap;
    }
}

void OnCreateSphere(const char** attrs) {
    char name[kValueSize];
    ReadText(attrs, "name", name);
    double radius = ReadNumber(attrs, "radius");
    int slices = ReadInteger(attrs, "slices");
    NeedScene("loadlwo");
    if (!(radius > 0)) XMLError(name, "has incorrect radius");
    // Beyond 180 slices the vertex indices would not fit the 16-bit corners.
    if (slices < 3 || SphereVertexCount(slices) > kMaxMeshVertices)
        XMLError(name, "has incorrect number of slices");
    Mesh* mesh = AddMesh();
    printf("XML: '%s' : CreateSphere(%f, %i)\n", name, radius, slices);
    mesh->CreateSphere(radius, slices);
    CopyName(mesh->name, name, "mesh name");
    IndexMesh(State.meshNames, mesh);
}

void OnObject(const char** attrs) {
    NeedScene("object");
    char name[kValueSize], meshName[kValueSize];
    ReadText(attrs, "name", name);
    ReadText(attrs, "mesh", meshName);
    if (!State.scene->meshes) ShowMessageBox("No meshes defined!", "");
    FollowScene();
    Mesh* mesh = FindMesh(State.meshNames, meshName);
    if (!mesh) {
        char text[200];
        snprintf(text, sizeof(text), "No mesh with the name %s found! (object %s)", meshName,
                 name);
        XMLError("", text);
    }
    SceneObject* object = State.scene->AddObjectAfter(State.lastObject, mesh);
    State.lastObject = object;
    State.object = object;
    CopyName(object->name, name, "object name");
    GiveMotion(object, attrs);
    // The window is given in seconds like key times and kept in frames;
    // an absent bound is 0 (from the first frame / open-ended).
    float fps = State.scene->fps;
    if (Present(attrs, "start"))
        object->start = NarrowToFloat((ReadNumber(attrs, "start") + State.timeOffset) * fps);
    if (Present(attrs, "end"))
        object->end = NarrowToFloat((ReadNumber(attrs, "end") + State.timeOffset) * fps);
}

void OnCamera(const char** attrs) {
    NeedScene("camera");
    State.object = State.scene->camera;
    GiveMotion(State.object, attrs);
}

void FillKey(MotionKey* key, int frame, int curve, float t, float c, float b,
             const float value[3]) {
    key->time = frame;
    key->curve = curve;
    key->tension = t;
    key->continuity = c;
    key->bias = b;
    memcpy(key->value, value, sizeof(key->value));
}

void OnKey(const char** attrs) {
    NeedScene("key");
    if (!State.object) return Warn("outside <object> and <camera>");
    double t = ReadNumber(attrs, "time");
    if (t == -1.0) XMLError(State.object->name, "has key with no time param");
    Motion* motion = State.object->motion;
    if (!motion) return Warn("for an object whose motion file failed to load");
    int frame = FrameNumber((t + State.timeOffset) * State.scene->fps);
    int curve = ReadInteger(attrs, "curve");
    if (curve == -1) curve = 0;
    float tension = ValueOr(attrs, "tension", 0);
    float continuity = ValueOr(attrs, "continuity", 0);
    float bias = ValueOr(attrs, "bias", 0);

    struct Track {
        const char* names[3];
        const char* curve;
        MotionChannel* channel;
    };
    const Track tracks[5] = {
        {{"pos_x", "pos_y", "pos_z"}, "pcurve", &motion->position},
        {{"rot_x", "rot_y", "rot_z"}, "rcurve", &motion->rotation},
        {{"scale_x", "scale_y", "scale_z"}, "scurve", &motion->scale},
        {{"alpha", nullptr, nullptr}, "acurve", &motion->alpha},
        {{"fov", nullptr, nullptr}, "fcurve", &motion->fov},
    };
    for (const Track& track : tracks) {
        bool any = false;
        for (const char* n : track.names) any = any || (n && Present(attrs, n));
        if (!any) continue;
        float value[3] = {0, 0, 0};
        for (int i = 0; i < 3; i++)
            if (track.names[i]) value[i] = ValueOr(attrs, track.names[i], 0);
        int keyCurve = Present(attrs, track.curve) ? ReadInteger(attrs, track.curve) : curve;
        FillKey(Motion::AddKey(*track.channel), frame, keyCurve, tension, continuity, bias, value);
    }
}

void OnLoadTexture(const char** attrs) {
    char file[kValueSize];
    ReadText(attrs, "filename", file);
}

void OnImage(const char** attrs) {
    NeedScene("image");
    char name[kValueSize], file[kValueSize];
    ReadText(attrs, "name", name);
    ReadText(attrs, "filename", file);
    if (!State.object) return Warn("outside <object> and <camera>");
    CopyName(State.object->name, name, "object name");
    GiveMotion(State.object, attrs);
    State.object->start = ValueOr(attrs, "start", 0);
    State.object->end = ValueOr(attrs, "end", 0);
}

void HandleStart(const char* element, const char** attrs) {
    State.element = element;
    if (MatchesKeyword(element, "newscene")) OnNewScene(attrs);
    if (MatchesKeyword(element, "zfile")) OnZFile(attrs);
    if (MatchesKeyword(element, "loadlwo")) OnLoadLWO(attrs);
    if (MatchesKeyword(element, "CreateSphere")) OnCreateSphere(attrs);
    if (MatchesKeyword(element, "object")) OnObject(attrs);
    if (MatchesKeyword(element, "camera")) OnCamera(attrs);
    if (MatchesKeyword(element, "key")) OnKey(attrs);
    if (MatchesKeyword(element, "loadtexture")) OnLoadTexture(attrs);
    if (MatchesKeyword(element, "image")) OnImage(attrs);
    State.element = "";
}

// An exception from XMLFatalExit must not cross expat's C frames (a parser
// unwound that way is never fully released): it is held, the parse is
// stopped, and LoadXML throws it again.
void XMLCALL OnStart(void*, const char* element, const char** attrs) {
    try {
        HandleStart(element, attrs);
    } catch (const std::bad_alloc&) {
        // Reported by LoadXML as a description error, outside expat.
        State.outOfMemory = true;
        XML_StopParser(State.parser, XML_FALSE);
    } catch (...) {
        State.fatal = std::current_exception();
        XML_StopParser(State.parser, XML_FALSE);
    }
}

void XMLCALL OnEnd(void*, const char* element) {
    if (MatchesKeyword(element, "object") || MatchesKeyword(element, "camera") ||
        MatchesKeyword(element, "image"))
        State.object = nullptr;
    if (MatchesKeyword(element, "scene")) State.scene = nullptr;
}

}  // namespace

void (*XMLFatalExit)(int status) = exit;

int MatchesKeyword(const char* name, const char* keyword) {
    return strncasecmp(name, keyword, strlen(name)) == 0;
}

void XMLError(const char* subject, const char* message) {
    char text[512];
    snprintf(text, sizeof(text), "Error in XML: %s %s", subject, message);
    // The box text has a fixed form whose subject may be empty; this line
    // names the description that stopped the program.
    if (State.fileName && State.fileName[0])
        printf("XML: error in the scene description %s; the program ends\n", State.fileName);
    ShowMessageBox(text, "Error in XML");
    fflush(stdout);
    XMLFatalExit(-1);
    abort();  // the exit function returned
}

int Scene::LoadXML(MemFile file, float timeOffset) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return 0;
    // Releases the parser and the file on every way out, including a fatal
    // error that unwinds through XMLFatalExit.
    struct Release {
        XML_Parser parser;
        MemFile& file;
        ~Release() {
            FreeMemFile(file);
            XML_ParserFree(parser);
            State = LoaderState();
        }
    } release{parser, file};
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetUserData(parser, nullptr);
    State = LoaderState();
    State.root = this;
    State.scene = this;
    State.timeOffset = timeOffset;
    State.fileName = file.name;
    State.parser = parser;
    if (file.size <= 0) XMLError(file.name, "Could not open");

    // Each line goes to the parser with a line feed in place of its CR LF, so
    // a tag may span lines and the parser counts lines as the file does. A
    // description that does not parse is a content error like the others:
    // what it would build is incomplete.
    char line[kLineSize];
    char text[160];
    for (int number = 1;; number++) {
        int length = 0;
        if (!ReadMemLine(file, line, kLineSize, length))
            XMLError(file.name, "has a line without a line feed or longer than 1023 characters");
        const unsigned char* raw = file.data + file.pos - length - 1;
        int textLength = length > 0 && raw[length - 1] == '\r' ? length - 1 : length;
        if (memchr(raw, 0, (size_t)textLength)) {
            snprintf(text, sizeof(text), "has a NUL byte at line %d", number);
            XMLError(file.name, text);
        }
        line[textLength] = '\n';
        bool final = file.pos >= file.size;
        if (XML_Parse(parser, line, textLength + 1, final) == XML_STATUS_ERROR) {
            if (State.fatal) std::rethrow_exception(State.fatal);
            if (State.outOfMemory) {
                snprintf(text, sizeof(text), "ran out of memory at line %d", number);
                XMLError(file.name, text);
            }
            snprintf(text, sizeof(text), "parse error at line %d: %s",
                     (int)XML_GetCurrentLineNumber(parser),
                     XML_ErrorString(XML_GetErrorCode(parser)));
            XMLError(file.name, text);
        }
        if (final) break;
    }
    return 1;
}
