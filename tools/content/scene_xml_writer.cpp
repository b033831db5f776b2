// XML scene descriptions with CR LF line ends, one tag per line.
#include <cstdio>

#include "tools/content/scene_writers.h"

// Builds a tree of elements and prints it as indented text. The other Set overloads turn their
// value into a string and end here, where setting a name again overwrites its value in place, so
// attributes keep the order of their first Set. WriteSceneXML then walks the finished tree from
// the root.
XMLNode& XMLNode::Set(const std::string& attribute, const std::string& value) {
    for (auto& a : attributes)
        if (a.first == attribute) {
            a.second = value;
            return *this;
        }
    attributes.emplace_back(attribute, value);
    return *this;
}

XMLNode& XMLNode::Set(const std::string& attribute, const char* value) {
    return Set(attribute, std::string(value));
}

XMLNode& XMLNode::Set(const std::string& attribute, double value) {
    char text[32];
    // Nine significant digits bring any float back exactly, though not every double: 1.0 / 3
    // becomes 0.333333333.
    snprintf(text, sizeof(text), "%.9g", value);
    return Set(attribute, std::string(text));
}

XMLNode& XMLNode::Set(const std::string& attribute, int value) {
    return Set(attribute, std::to_string(value));
}

// Returns the new child, so a chained Set changes the child and not this node.
XMLNode& XMLNode::Add(const std::string& element) {
    children.push_back(XMLNode{element, {}, {}});
    return children.back();
}

static std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

static const size_t kMaxLine = 1000;

static void WriteNode(const XMLNode& node, int depth, std::string& out) {
    std::string indent((size_t)depth * 2, ' ');
    std::string line = indent + "<" + node.name;
    for (const auto& a : node.attributes) {
        std::string attr = " " + a.first + "=\"" + Escape(a.second) + "\"";
        // Breaks only between attributes, so one longer than kMaxLine still goes out whole: at 900
        // characters, an attribute of 99 gives 1001 and starts a new line.
        if (line.size() + attr.size() + 2 > kMaxLine) {
            out += line + "\r\n";
            line = indent + " ";
        }
        line += attr;
    }
    if (node.children.empty()) {
        out += line + " />\r\n";
        return;
    }
    out += line + ">\r\n";
    for (const XMLNode& child : node.children) WriteNode(child, depth + 1, out);
    out += indent + "</" + node.name + ">\r\n";
}

std::vector<uint8_t> WriteSceneXML(const XMLNode& root) {
    std::string out;
    WriteNode(root, 0, out);
    return std::vector<uint8_t>(out.begin(), out.end());
}
