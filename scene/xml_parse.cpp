// The parser glue of the XML scene loader: each line of the description is
// fed to expat, whose start and end callbacks run the element handlers
// (xml_elements.cpp). The first content error is recorded in the load's
// state; the callback that met it stops the parser (XML_StopParser), and
// LoadXML returns the error to its caller. Nothing here ends the program or
// throws through expat's C frames.
#include <expat.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "media/memfile.h"
#include "scene/scene.h"
#include "scene/xml_load_state.h"
#include "scene/xml_loader.h"

namespace xml {

LoaderState Loader;

void RecordXMLError(int kind, int line, const char* text) {
    XmlError& e = Loader.error;
    if (e.kind != XML_NO_ERROR) return;  // the first error is the one reported
    e.kind = kind;
    e.line = line;
    snprintf(e.file, sizeof(e.file), "%s", Loader.fileName);
    snprintf(e.text, sizeof(e.text), "%s", text);
}

void FailXML(const char* subject, const char* message) {
    char text[sizeof(XmlError::text)];
    snprintf(text, sizeof(text), "Error in XML: %s %s", subject, message);
    RecordXMLError(XML_CONTENT_ERROR, (int)XML_GetCurrentLineNumber(Loader.parser), text);
}

namespace {

// A description error found by the line loop, at line `line`.
void FailLine(int line, const char* message) {
    char text[sizeof(XmlError::text)];
    snprintf(text, sizeof(text), "Error in XML: %s %s", Loader.fileName, message);
    RecordXMLError(XML_CONTENT_ERROR, line, text);
}

// An allocation that fails inside a handler is caught here, before it could
// reach expat, and reported like a description error.
void XMLCALL OnStart(void*, const char* element, const char** attrs) {
    if (Failed()) return;
    try {
        HandleStart(element, attrs);
    } catch (const std::bad_alloc&) {
        int line = (int)XML_GetCurrentLineNumber(Loader.parser);
        char text[64];
        snprintf(text, sizeof(text), "ran out of memory at line %d", line);
        FailLine(line, text);
    }
    if (Failed()) XML_StopParser(Loader.parser, XML_FALSE);
}

// expat may still report the end of an empty element after a stop.
void XMLCALL OnEnd(void*, const char* element) {
    if (!Failed()) HandleEnd(element);
}

// Releases the parser and the file and forgets the load; its error.
XmlError Finish(XML_Parser parser, MemFile& file) {
    XmlError error = Loader.error;
    FreeMemFile(file);
    XML_ParserFree(parser);
    Loader = LoaderState();
    return error;
}

}  // namespace

}  // namespace xml

XmlError Scene::LoadXML(MemFile file, float timeOffset) {
    using namespace xml;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        // The file's data stays with the caller.
        XmlError error;
        error.kind = XML_NO_PARSER;
        snprintf(error.file, sizeof(error.file), "%s", file.name);
        snprintf(error.text, sizeof(error.text), "the XML parser could not be created");
        return error;
    }
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetUserData(parser, nullptr);
    Loader = LoaderState();
    Loader.root = this;
    Loader.scene = this;
    Loader.timeOffset = timeOffset;
    Loader.fileName = file.name;
    Loader.parser = parser;
    if (file.size <= 0) {
        FailLine(0, "Could not open");
        return Finish(parser, file);
    }

    // Each line goes to the parser with a line feed in place of its CR LF, so
    // a tag may span lines and the parser counts lines as the file does. A
    // description that does not parse is a content error like the others:
    // what it would build is incomplete.
    // The buffer holds the longest line, its CR and its LF: the limit is
    // on the line's characters, whichever line end the file uses.
    char line[kLineSize + 1];
    char text[160];
    const char* tooLong = "has a line without a line feed or longer than 1023 characters";
    for (int number = 1;; number++) {
        int length = 0;
        if (!ReadMemLine(file, line, kLineSize + 1, length)) {
            FailLine(number, tooLong);
            break;
        }
        const unsigned char* raw = file.data + file.pos - length - 1;
        int textLength = length > 0 && raw[length - 1] == '\r' ? length - 1 : length;
        if (textLength > kLineSize - 1) {
            FailLine(number, tooLong);
            break;
        }
        if (memchr(raw, 0, (size_t)textLength)) {
            snprintf(text, sizeof(text), "has a NUL byte at line %d", number);
            FailLine(number, text);
            break;
        }
        line[textLength] = '\n';
        bool final = file.pos >= file.size;
        int status = XML_Parse(parser, line, textLength + 1, final);
        if (Failed()) break;  // a handler's error, which stopped the parser
        if (status == XML_STATUS_ERROR) {
            int at = (int)XML_GetCurrentLineNumber(parser);
            snprintf(text, sizeof(text), "parse error at line %d: %s", at,
                     XML_ErrorString(XML_GetErrorCode(parser)));
            FailLine(at, text);
            break;
        }
        if (final) break;
    }
    return Finish(parser, file);
}
