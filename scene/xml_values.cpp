// The attribute readers of the XML scene loader. Values are read by three
// readers (text, number, integer); an empty text reads as -1, and -1 stands
// for "absent" throughout. The last attribute whose name matches wins.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/datapack.h"
#include "media/memfile.h"
#include "scene/xml_load_state.h"
#include "scene/xml_loader.h"

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double ReadDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    const char* start = p;
    if (*p == '+' || *p == '-') p++;
    int digits = 0;
    while (IsDigit(*p)) p++, digits++;
    if (*p == '.') {
        p++;
        while (IsDigit(*p)) p++, digits++;
    }
    if (digits == 0) return 0.0;  // no number: "inf", "nan", "x", "."
    // An exponent counts only with digits after it ("2e" reads as 2).
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') e++;
        if (IsDigit(*e)) {
            p = e;
            while (IsDigit(*p)) p++;
        }
    }
    // Only the decimal text is converted, so strtod never sees hexadecimal,
    // infinities or NaNs; the value is held inside the float range.
    char number[xml::kValueSize];
    size_t n = (size_t)(p - start);
    if (n >= sizeof(number)) n = sizeof(number) - 1;
    memcpy(number, start, n);
    number[n] = 0;
    double v = strtod(number, nullptr);
    const double kMax = 3.4028234663852886e38;
    return v > kMax ? kMax : (v < -kMax ? -kMax : v);
}

namespace xml {

// Value of the last attribute whose name matches `wanted`, or null.
static const char* FindAttribute(const char** attrs, const char* wanted) {
    const char* value = nullptr;
    for (int i = 0; attrs[i]; i += 2)
        if (MatchesKeyword(attrs[i], wanted)) value = attrs[i + 1];
    return value;
}

static void RefuseLong(const char* attribute, int limit) {
    char text[200];
    snprintf(text, sizeof(text), "<%.40s> attribute '%s' is longer than %d characters",
             Loader.element, attribute, limit);
    FailXML(Loader.fileName, text);
}

void ReadText(const char** attrs, const char* wanted, char (&out)[kValueSize]) {
    const char* v = FindAttribute(attrs, wanted);
    if (!v) v = "";
    if (strlen(v) >= kValueSize) {
        RefuseLong(wanted, kValueSize - 1);
        v = "";
    }
    memcpy(out, v, strlen(v) + 1);
}

// The numeric text of an attribute in a 20-byte buffer.
static void ReadNumberText(const char** attrs, const char* wanted, char (&out)[kNumberSize]) {
    char text[kValueSize];
    ReadText(attrs, wanted, text);
    if (strlen(text) >= kNumberSize) {
        RefuseLong(wanted, kNumberSize - 1);
        text[0] = 0;
    }
    memcpy(out, text, strlen(text) + 1);
}

void ReadFileName(const char** attrs, const char* wanted, char (&out)[kValueSize]) {
    ReadText(attrs, wanted, out);
    if (!out[0]) return;
    const char* why = nullptr;
    char limit[64];
    if (strlen(out) >= sizeof(MemFile::name)) {
        snprintf(limit, sizeof(limit), "file names are at most %d characters",
                 (int)sizeof(MemFile::name) - 1);
        why = limit;
    } else if (!IsContentName(out)) {
        why = kContentNameRule;
    }
    if (!why) return;
    char text[300];
    snprintf(text, sizeof(text), "<%.40s> names %s: %s", Loader.element, out, why);
    FailXML(Loader.fileName, text);
    out[0] = 0;
}

double ReadNumber(const char** attrs, const char* wanted) {
    char text[kNumberSize];
    ReadNumberText(attrs, wanted, text);
    if (!text[0]) return -1.0;
    return ReadDecimal(text);
}

int ReadInteger(const char** attrs, const char* wanted) {
    char text[kNumberSize];
    ReadNumberText(attrs, wanted, text);
    if (!text[0]) return -1;
    long v = strtol(text, nullptr, 10);
    if (v > 2147483647L) v = 2147483647L;
    if (v < -2147483647L - 1) v = -2147483647L - 1;
    return (int)v;
}

// File names are tested too, so only their leading characters are converted
// (any text of more than 19 characters cannot read as -1 past its first 19).
bool Present(const char** attrs, const char* wanted) {
    char text[kValueSize];
    ReadText(attrs, wanted, text);
    if (!text[0]) return false;
    text[kNumberSize - 1] = 0;
    return strtol(text, nullptr, 10) != -1;
}

float ValueOr(const char** attrs, const char* wanted, float otherwise) {
    double v = ReadNumber(attrs, wanted);
    return v == -1.0 ? otherwise : NarrowToFloat(v);
}

// Times beyond the int range are held at its ends and a time that is not a
// number gives frame 0.
int FrameNumber(double frames) {
    if (frames != frames) return 0;
    if (frames >= 2147483647.0) return 2147483647;
    if (frames <= -2147483648.0) return -2147483647 - 1;
    return (int)frames;
}

void CopyName(char* field, size_t size, const char* value, const char* what) {
    if (strlen(value) >= size) {
        char text[200];
        snprintf(text, sizeof(text), "<%.40s> %s '%s' is longer than %d characters",
                 Loader.element, what, value, (int)size - 1);
        FailXML(Loader.fileName, text);
        return;
    }
    memcpy(field, value, strlen(value) + 1);
}

}  // namespace xml
