// What LoadXML gives back: the first error of a scene description, or none.
// The loader stops at that error and returns; what to do about it (show it,
// end the program, go on with the next file) is the caller's decision.
#pragma once

enum XmlErrorKind {
    XML_NO_ERROR = 0,      // the whole description was read
    XML_NO_PARSER,         // the XML parser could not be created; nothing was read
    XML_CONTENT_ERROR,     // text "Error in XML: SUBJECT MESSAGE", shown in a box of that caption
    XML_ZFILE_NO_NAME,     // text "zfile: No Filename specified!", shown in a box without caption
    XML_ZFILE_NOT_OPENED,  // text "ERROR: ... XML: Zfile (NAME) - could not be opened!", a line only
};

struct XmlError {
    int kind = XML_NO_ERROR;  // an XmlErrorKind
    char file[32] = "";       // the description being loaded (its MemFile name)
    int line = 0;             // its line where loading stopped; 0: the file as a whole
    char text[512] = "";      // the report, word for word as the program shows it
};
