// Name lookup of the XML scene loader: keywords by leading part, meshes by
// the leading part of their name (letter case aside in both).
#include <strings.h>

#include <cstring>

#include "scene/xml_load_state.h"
#include "scene/xml_loader.h"

int MatchesKeyword(const char* name, const char* keyword) {
    return strncasecmp(name, keyword, strlen(name)) == 0;
}

namespace xml {

static int Lower(char c) {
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

}  // namespace xml
