// What the start and end tags of a scene description do. Each start tag is
// tested against every keyword in table order (HandleStart) and every
// keyword that matches takes effect. A handler that meets a content error
// records it (FailXML) and returns before it shows or changes anything more;
// the parser glue then stops the parse.
#include <cstdio>
#include <cstring>

#include "base/msgbox.h"
#include "media/datapack.h"
#include "scene/xml_load_state.h"
#include "scene/xml_loader.h"

namespace xml {

namespace {

// Points the kept tails at the current scene; a scene the loader meets for
// the first time is walked once.
void FollowScene() {
    LoaderState& s = Loader;
    if (s.tailScene == s.scene) return;
    s.tailScene = s.scene;
    s.lastMesh = nullptr;
    s.lastObject = nullptr;
    s.meshNames = MeshNameIndex();
    for (Mesh* m = s.scene->meshes; m; m = m->next) {
        IndexMesh(s.meshNames, m);
        s.lastMesh = m;
    }
    for (SceneObject* o = s.scene->objects; o; o = o->next) s.lastObject = o;
}

Mesh* AddMesh() {
    FollowScene();
    Loader.lastMesh = Loader.scene->AddMeshAfter(Loader.lastMesh);
    return Loader.lastMesh;
}

void Warn(const char* what) {
    fprintf(stderr, "XML: %s: <%s> %s; ignored\n", Loader.fileName, Loader.element, what);
}

// An element that needs a scene, outside one, is a content error.
bool NeedScene(const char* element) {
    if (Loader.scene) return true;
    char text[64];
    snprintf(text, sizeof(text), "<%s> without a scene ????", element);
    FailXML("", text);
    return false;
}

// The motion of a new object or of the camera: from the motion file when
// the attribute is present, else a new empty Motion. A motion file that is
// refused leaves the object's motion as it was.
void GiveMotion(SceneObject* object, const char** attrs) {
    bool present = Present(attrs, "motion");
    if (Failed()) return;
    if (present) {
        char file[kValueSize];
        ReadFileName(attrs, "motion", file);
        if (Failed()) return;
        object->LoadMotion(Pack.Load(file));
    } else {
        object->SetMotion(new Motion());
    }
}

void OnNewScene(const char** attrs) {
    // Everything after a newscene goes to the new scene, which no part
    // shows: before any object the part's own scene would stay empty and
    // the part would play black.
    if (!Loader.root->objects)
        return FailXML(Loader.fileName,
                       "<newscene> before any <object>: the scene shown would be empty");
    float fps = ValueOr(attrs, "fps", 30.0f);
    if (Failed()) return;
    Scene* scene = new Scene(SCENE_WITHOUT_TEXTURES);
    scene->fps = fps;
    // The scene that LoadXML was called on owns the new one (at the end of
    // its chain of child scenes), even after the end tag of a scene.
    if (!Loader.lastChild) {
        Loader.lastChild = Loader.root;
        while (Loader.lastChild->childScene) Loader.lastChild = Loader.lastChild->childScene;
    }
    Loader.lastChild->childScene = scene;
    Loader.lastChild = scene;
    Loader.scene = scene;
}

void OnZFile(const char** attrs) {
    char file[kValueSize];
    ReadFileName(attrs, "filename", file);
    if (Failed()) return;
    int line = (int)XML_GetCurrentLineNumber(Loader.parser);
    if (!file[0]) return RecordXMLError(XML_ZFILE_NO_NAME, line, "zfile: No Filename specified!");
    if (!Pack.Open(file)) {
        char text[160];
        snprintf(text, sizeof(text), "ERROR:                    XML: Zfile  (%s)  -  could not be opened!",
                 file);
        return RecordXMLError(XML_ZFILE_NOT_OPENED, line, text);
    }
    printf("XML: Zfile  (%s)\n", file);
}

void OnLoadLWO(const char** attrs) {
    char name[kValueSize], file[kValueSize];
    ReadText(attrs, "name", name);
    ReadFileName(attrs, "filename", file);
    if (Failed()) return;
    // Without a file there is no mesh to load: the load would look for a
    // file of no name.
    if (!file[0]) {
        char text[120];
        snprintf(text, sizeof(text), "<%.40s> '%s': No Filename specified!", Loader.element, name);
        return FailXML(Loader.fileName, text);
    }
    if (!name[0]) memcpy(name, file, sizeof(name));
    if (!NeedScene("loadlwo")) return;
    Mesh* mesh = AddMesh();
    printf("XML: '%s' : LoadLWO2(%s)\n", name, file);
    if (!mesh->LoadLWO2(Pack.Load(file))) return FailXML(file, "Could not open");
    Loader.scene->BindSurfaces(mesh);
    CopyName(mesh->name, name, "mesh name");
    if (Failed()) return;
    IndexMesh(Loader.meshNames, mesh);
    bool lightmap = Present(attrs, "lightmap");
    if (Failed()) return;
    if (lightmap) {
        mesh->ownLightmap = new TextureEntry();
        mesh->lightmap = mesh->ownLightmap;
    }
}

void OnCreateSphere(const char** attrs) {
    char name[kValueSize];
    ReadText(attrs, "name", name);
    double radius = ReadNumber(attrs, "radius");
    int slices = ReadInteger(attrs, "slices");
    if (Failed() || !NeedScene("loadlwo")) return;
    if (!(radius > 0)) return FailXML(name, "has incorrect radius");
    // Beyond 180 slices the vertex indices would not fit the 16-bit corners.
    if (slices < 3 || SphereVertexCount(slices) > kMaxMeshVertices)
        return FailXML(name, "has incorrect number of slices");
    Mesh* mesh = AddMesh();
    printf("XML: '%s' : CreateSphere(%f, %i)\n", name, radius, slices);
    mesh->CreateSphere(radius, slices);
    CopyName(mesh->name, name, "mesh name");
    if (Failed()) return;
    IndexMesh(Loader.meshNames, mesh);
}

void OnObject(const char** attrs) {
    if (!NeedScene("object")) return;
    char name[kValueSize], meshName[kValueSize];
    ReadText(attrs, "name", name);
    ReadText(attrs, "mesh", meshName);
    if (Failed()) return;
    if (!Loader.scene->meshes) ShowMessageBox("No meshes defined!", "");
    FollowScene();
    Mesh* mesh = FindMesh(Loader.meshNames, meshName);
    if (!mesh) {
        char text[200];
        snprintf(text, sizeof(text), "No mesh with the name %s found! (object %s)", meshName,
                 name);
        return FailXML("", text);
    }
    SceneObject* object = Loader.scene->AddObjectAfter(Loader.lastObject, mesh);
    Loader.lastObject = object;
    Loader.object = object;
    CopyName(object->name, name, "object name");
    if (Failed()) return;
    GiveMotion(object, attrs);
    if (Failed()) return;
    // The window is given in seconds like key times and kept in frames;
    // an absent bound is 0 (from the first frame / open-ended).
    float fps = Loader.scene->fps;
    bool hasStart = Present(attrs, "start");
    double start = hasStart ? ReadNumber(attrs, "start") : 0;
    bool hasEnd = Present(attrs, "end");
    double end = hasEnd ? ReadNumber(attrs, "end") : 0;
    if (Failed()) return;
    if (hasStart) object->start = NarrowToFloat((start + Loader.timeOffset) * fps);
    if (hasEnd) object->end = NarrowToFloat((end + Loader.timeOffset) * fps);
}

void OnCamera(const char** attrs) {
    if (!NeedScene("camera")) return;
    Loader.object = Loader.scene->camera;
    GiveMotion(Loader.object, attrs);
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
    if (!NeedScene("key")) return;
    if (!Loader.object) return Warn("outside <object> and <camera>");
    double t = ReadNumber(attrs, "time");
    if (Failed()) return;
    if (t == -1.0) return FailXML(Loader.object->name, "has key with no time param");
    Motion* motion = Loader.object->motion;
    if (!motion) return Warn("for an object whose motion file failed to load");
    int frame = FrameNumber((t + Loader.timeOffset) * Loader.scene->fps);
    int curve = ReadInteger(attrs, "curve");
    if (curve == -1) curve = 0;
    float tension = ValueOr(attrs, "tension", 0);
    float continuity = ValueOr(attrs, "continuity", 0);
    float bias = ValueOr(attrs, "bias", 0);
    if (Failed()) return;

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
        if (Failed()) return;
        if (!any) continue;
        float value[3] = {0, 0, 0};
        for (int i = 0; i < 3; i++)
            if (track.names[i]) value[i] = ValueOr(attrs, track.names[i], 0);
        int keyCurve = Present(attrs, track.curve) ? ReadInteger(attrs, track.curve) : curve;
        if (Failed()) return;
        FillKey(Motion::AddKey(*track.channel), frame, keyCurve, tension, continuity, bias, value);
    }
}

// Nothing is loaded (a part gives its scene its textures), but a name
// outside the content is refused here as everywhere.
void OnLoadTexture(const char** attrs) {
    char file[kValueSize];
    ReadFileName(attrs, "filename", file);
}

void OnImage(const char** attrs) {
    if (!NeedScene("image")) return;
    char name[kValueSize], file[kValueSize];
    ReadText(attrs, "name", name);
    ReadFileName(attrs, "filename", file);
    if (Failed()) return;
    if (!Loader.object) return Warn("outside <object> and <camera>");
    CopyName(Loader.object->name, name, "object name");
    if (Failed()) return;
    GiveMotion(Loader.object, attrs);
    float start = ValueOr(attrs, "start", 0);
    float end = ValueOr(attrs, "end", 0);
    if (Failed()) return;
    Loader.object->start = start;
    Loader.object->end = end;
}

}  // namespace

void HandleStart(const char* element, const char** attrs) {
    struct Handler {
        const char* keyword;
        void (*start)(const char** attrs);
    };
    static const Handler kElements[] = {
        {"newscene", OnNewScene}, {"zfile", OnZFile},     {"loadlwo", OnLoadLWO},
        {"CreateSphere", OnCreateSphere}, {"object", OnObject}, {"camera", OnCamera},
        {"key", OnKey},           {"loadtexture", OnLoadTexture}, {"image", OnImage},
    };
    Loader.element = element;
    for (const Handler& h : kElements) {
        if (Failed()) break;
        if (MatchesKeyword(element, h.keyword)) h.start(attrs);
    }
    Loader.element = "";
}

void HandleEnd(const char* element) {
    if (MatchesKeyword(element, "object") || MatchesKeyword(element, "camera") ||
        MatchesKeyword(element, "image"))
        Loader.object = nullptr;
    if (MatchesKeyword(element, "scene")) Loader.scene = nullptr;
}

}  // namespace xml
