// What the program does about a scene description it cannot use: the
// loader returns the error (scene/xml_error.h), and the driver shows it and
// ends the program with the status the README lists.
#pragma once

#include "scene/xml_error.h"

// The status after a content error in a scene description ("Error in XML:
// ..."): -1 as the system reports it.
constexpr int kSceneErrorStatus = 255;
// The status after an archive named by a zfile element that cannot be used.
constexpr int kContentErrorStatus = 1;

// Shows the error as the program always has, and returns the status the
// program ends with; 0 (nothing shown) for no error and for a parser that
// could not be created, after which the show goes on with the part's scene
// empty.
//   content error: a line on stdout naming the description, then the box
//     "Error in XML: SUBJECT MESSAGE" captioned "Error in XML" (its text on
//     stderr too); 255
//   zfile without a name: the box "zfile: No Filename specified!"; 1
//   zfile archive not opened: its line on stderr; 1
int ReportSceneError(const XmlError& error);
