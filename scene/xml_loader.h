// Pieces of the XML scene loader that tools and tests use directly. The
// loader itself is Scene::LoadXML, which returns an XmlError (scene/xml_error.h);
// its files, by concern:
//   xml_names.cpp     keyword matching and the mesh-name index
//   xml_values.cpp    the attribute readers (text, number, integer, presence)
//   xml_elements.cpp  what each start and end tag does
//   xml_parse.cpp     the line-by-line feed to expat, the error record, LoadXML
// and xml_load_state.h, the state of the one load in progress they share.
#pragma once

#include "scene/xml_error.h"

// Element and attribute names match a keyword when they are the keyword or
// a leading part of it, ignoring letter case: "obj" and "Object" match
// "object", "objects" does not.
int MatchesKeyword(const char* name, const char* keyword);

// The number reader's conversion: leading blanks, an optional sign, digits
// with at most one decimal point and an optional exponent; conversion stops
// at the first character that does not fit. Text that does not start with
// a decimal number (hexadecimal, "inf", "nan", letters) reads as 0, and the
// value is held inside the float range, so it is never infinite or NaN.
double ReadDecimal(const char* text);
