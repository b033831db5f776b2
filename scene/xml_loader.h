// Pieces of the XML scene loader that tools and tests use directly; the
// loader itself is Scene::LoadXML (scene/xml_loader.cpp).
#pragma once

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

// Shows "Error in XML: <subject> <message>" in a box captioned
// "Error in XML" (and on stderr) and ends the program with status -1.
[[noreturn]] void XMLError(const char* subject, const char* message);

// Exit status for the content errors that end the program outside the
// XML error report (an archive named by zfile that cannot be used).
constexpr int kContentErrorStatus = 1;

// How those fatal content errors end the program: exit by default. A tool
// that feeds many descriptions in one process (the fuzz targets) puts a
// function here that unwinds instead; it must not return. LoadXML releases
// its parser and the file when it is unwound.
extern void (*XMLFatalExit)(int status);
