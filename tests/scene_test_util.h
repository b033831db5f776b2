// Shared pieces of the scene tests: small models built with the content
// writers, and MemFiles over their bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "scene/scene.h"
#include "tests/test_util.h"
#include "tools/content/scene_writers.h"

inline std::string AsString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline MemFile BytesFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    return MakeMemFile(name, AsString(bytes));
}

// Scene tests never open message boxes; the text still goes to stderr.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = MessageBoxesEnabled;
        MessageBoxesEnabled = 0;
    }
    void TearDown() override { MessageBoxesEnabled = saved_; }

private:
    int saved_ = 0;
};

// A unit cube (side 2, centred at the origin) of 24 points, four per face,
// each face a quad wound counter-clockwise about its outward normal (so the
// loader's face normal points outward). One surface "cube" using UV map
// "uv" and image "cube.png".
inline LWO2Model CubeModel() {
    // Faces: outward axis, then four corners counter-clockwise about it.
    static const float kFaces[6][4][3] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},          // +x
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},      // -x
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},          // +y
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},      // -y
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},          // +z
        {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},      // -z
    };
    static const float kCornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    LWO2Model m;
    LWO2UVMap uv{"uv", {}};
    for (int f = 0; f < 6; f++) {
        LWO2Polygon poly;
        for (int k = 0; k < 4; k++) {
            int index = (int)m.points.size();
            m.points.push_back({kFaces[f][k][0], kFaces[f][k][1], kFaces[f][k][2]});
            uv.entries.push_back({index, kCornerUV[k][0], kCornerUV[k][1]});
            poly.vertices.push_back(index);
        }
        m.polygons.push_back(poly);
    }
    m.uvMaps.push_back(uv);
    m.surfaces.push_back({"cube", "uv", "cube.png"});
    return m;
}

// One triangle (and optionally more) over three points, for small cases.
inline LWO2Model TriangleModel() {
    LWO2Model m;
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.polygons.push_back({{0, 1, 2}, 0});
    m.surfaces.push_back({"s", "", ""});
    return m;
}
