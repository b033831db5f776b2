// Writers for the scene content files: LightWave LWO2 meshes, SMOT motion
// files and XML scene descriptions, in the subset and layout the demo's
// loaders read. Every writer is deterministic: the same bytes on every run.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// --- LWO2 -----------------------------------------------------------------

struct LWO2UV {
    int vertex;
    float u, v;  // as the loaded mesh gets them (the file stores 1 - v)
};

struct LWO2UVMap {
    std::string name;  // a name beginning with "Lightmap" feeds the lightmap coordinates
    std::vector<LWO2UV> entries;
};

struct LWO2Surface {
    std::string name;
    std::string uvMap;  // UV map of the surface's texture, "" for none
    std::string image;  // image file of its texture (a CLIP), "" for none
};

struct LWO2Polygon {
    std::vector<int> vertices;  // 3 or more corners (the loader fans larger ones)
    int surface = 0;            // index into LWO2Model::surfaces
};

struct LWO2Model {
    // Positions as the loaded mesh gets them (the file stores y negated).
    std::vector<std::array<float, 3>> points;
    std::vector<LWO2Polygon> polygons;
    std::vector<LWO2Surface> surfaces;  // at most 20
    std::vector<LWO2UVMap> uvMaps;
};

// FORM LWO2 with TAGS, LAYR, PNTS, VMAP TXUV, POLS FACE, PTAG SURF, CLIP and
// SURF chunks; every chunk has an even size.
std::vector<uint8_t> WriteLWO2(const LWO2Model& model);

// --- SMOT motion files ------------------------------------------------------

struct SMOTKey {
    int time = 0;  // frames
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};  // degrees
    float scale[3] = {1, 1, 1};
    // Per channel (position, rotation, scale) Kochanek-Bartels parameters.
    float tension[3] = {0, 0, 0};
    float continuity[3] = {0, 0, 0};
    float bias[3] = {0, 0, 0};
};

// "SMOT" version 2: a 16-byte header and one 92-byte record per key.
std::vector<uint8_t> WriteSMOT(const std::vector<SMOTKey>& keys);

// --- XML scene descriptions ---------------------------------------------------

struct XMLNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XMLNode> children;

    XMLNode& Set(const std::string& attribute, const std::string& value);
    XMLNode& Set(const std::string& attribute, const char* value);
    XMLNode& Set(const std::string& attribute, double value);  // %.9g
    XMLNode& Set(const std::string& attribute, int value);
    XMLNode& Add(const std::string& element);  // appends a child and returns it
};

// The demo's scene elements: a mesh read from an LWO2 file, and an object
// wearing a mesh and following a motion file.
inline void AddSceneMesh(XMLNode& scene, const char* name, const char* file) {
    scene.Add("loadlwo").Set("name", name).Set("filename", file);
}
inline void AddSceneObject(XMLNode& scene, const char* name, const char* mesh, const char* motion) {
    scene.Add("object").Set("name", name).Set("mesh", mesh).Set("motion", motion);
}

// One tag per line with CR LF line ends. A tag that would not fit a line of
// 1000 characters continues on the next line, each continuation starting
// with a blank (the loader joins lines without their ends).
std::vector<uint8_t> WriteSceneXML(const XMLNode& root);
