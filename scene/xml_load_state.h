// Inside the XML scene loader: the state of the one load in progress and the
// functions its files share (scene/xml_loader.h lists the files). Nothing
// outside scene/xml_*.cpp includes this.
#pragma once
#include <expat.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "scene/scene.h"
#include "scene/xml_error.h"

// Everything here is in namespace xml, out of the way of the other layers'
// names.
namespace xml {

constexpr int kLineSize = 1024;  // a line: at most 1023 characters besides its line end
constexpr int kValueSize = 52;   // attribute values: at most 51 characters
constexpr int kNumberSize = 20;  // numeric values: at most 19 characters

// --- names (xml_names.cpp) ---------------------------------------------------

// The meshes of one scene by name, for the object element's lookup: the
// first mesh in list order whose name begins with the wanted text, letter
// case aside. A trie over the lower-cased names whose every node keeps the
// first mesh that passed through it answers in the length of the text,
// however many meshes the scene has.
struct MeshNameIndex {
    std::vector<Mesh*> first{nullptr};          // per node; node 0 is the root
    std::unordered_map<uint64_t, int> children;  // node << 8 | byte -> node
};
void IndexMesh(MeshNameIndex& index, Mesh* mesh);
Mesh* FindMesh(const MeshNameIndex& index, const char* prefix);

// --- the load in progress (xml_parse.cpp) ------------------------------------

// LoadXML is not re-entrant: one load runs at a time.
struct LoaderState {
    Scene* root = nullptr;          // the scene LoadXML was called on
    Scene* scene = nullptr;         // the scene elements add to; null after </scene>
    SceneObject* object = nullptr;  // what key and image address, or null
    float timeOffset = 0;           // seconds added to every key time
    const char* fileName = "";      // the description's name, for messages
    const char* element = "";       // start tag being handled, for error reports
    XML_Parser parser = nullptr;    // the parser of this load, for its line number
    XmlError error;                 // the first error; the load stops at it
    // Tails kept so that n elements cost time proportional to n: the scene
    // the three below describe, its last mesh and object, its meshes by
    // name, and the last scene of the root's newscene chain.
    Scene* tailScene = nullptr;
    Mesh* lastMesh = nullptr;
    SceneObject* lastObject = nullptr;
    MeshNameIndex meshNames;
    Scene* lastChild = nullptr;
};
extern LoaderState Loader;

// Records a content error, "Error in XML: SUBJECT MESSAGE", at the line the
// parser is on; only the first error of a load is kept.
void FailXML(const char* subject, const char* message);
// Records an error of any kind with its text and line (the first one only).
void RecordXMLError(int kind, int line, const char* text);
// Whether the load has met its error: handlers return at once then, before
// doing anything that shows or changes more.
inline bool Failed() { return Loader.error.kind != XML_NO_ERROR; }

// --- attribute readers (xml_values.cpp) --------------------------------------
// A value longer than its buffer is a content error naming the element and
// the attribute; the reader then gives the empty value and Failed() is true.

// Text reader: the attribute's value, "" when missing.
void ReadText(const char** attrs, const char* wanted, char (&out)[kValueSize]);
// File name reader: the text reader, and a content error naming the
// element and the file when the name cannot name content: longer than a
// loaded file's name may be (31 characters), or not a content name
// (IsContentName: a root, drive, device, stream, '..' or wildcard). Every
// attribute that names a file is read with it, so such a name ends the load
// whatever the element would do with a file that is merely missing.
void ReadFileName(const char** attrs, const char* wanted, char (&out)[kValueSize]);
// Number reader: the decimal number at the start of the text (see
// ReadDecimal); text without one gives 0, empty text -1.0.
double ReadNumber(const char** attrs, const char* wanted);
// Integer reader, in the same manner; empty text gives -1.
int ReadInteger(const char** attrs, const char* wanted);
// Presence test: the integer reader is not -1.
bool Present(const char** attrs, const char* wanted);
// A value that reads as exactly -1.0 is absent and becomes `otherwise`.
float ValueOr(const char** attrs, const char* wanted, float otherwise);
// A key time in frames, truncated toward zero, held inside the int range.
int FrameNumber(double frames);
// Copies a name into a record field; a name that does not fit is a content
// error (`what` names the field) and leaves the field as it was.
void CopyName(char* field, size_t size, const char* value, const char* what);
template <size_t N>
void CopyName(char (&field)[N], const char* value, const char* what) {
    CopyName(field, N, value, what);
}

// --- elements (xml_elements.cpp) ---------------------------------------------

void HandleStart(const char* element, const char** attrs);
void HandleEnd(const char* element);

}  // namespace xml
