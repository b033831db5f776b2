#include "scene/motion.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/msgbox.h"
#include "scene/scene.h"

Motion::~Motion() {
    MotionChannel* channels[5] = {&position, &rotation, &scale, &alpha, &fov};
    for (MotionChannel* c : channels) {
        MotionKey* k = c->first;
        while (k) {
            MotionKey* n = k->next;
            delete k;
            k = n;
        }
        c->first = nullptr;
        c->last = nullptr;
        c->count = 0;
    }
}

MotionKey* Motion::AddKey(MotionChannel& channel) {
    MotionKey* key = new MotionKey();
    if (!channel.first) {
        channel.first = key;
    } else {
        channel.last->next = key;
        key->prev = channel.last;
    }
    channel.last = key;
    channel.count++;
    return key;
}

// Distance between two key times: times come from files and may be any
// int, so the difference is taken in 64 bits.
static float TimeSpan(int from, int to) { return (float)((int64_t)to - from); }

float LinearSegment(const MotionKey& p, const MotionKey& q, int i, float clock) {
    float slope = (q.value[i] - p.value[i]) / TimeSpan(p.time, q.time);
    float offset = p.value[i] - (float)p.time * slope;
    return clock * slope + offset;
}

float TCBSegment(const MotionKey* r, const MotionKey& p, const MotionKey& q,
                 const MotionKey* s, int i, float clock) {
    float d = q.value[i] - p.value[i];
    float span = TimeSpan(p.time, q.time);

    float t = p.tension, c = p.continuity, b = p.bias;
    float k1 = (1 - t) * (1 + c) * (1 + b);
    float k2 = (1 - t) * (1 - c) * (1 - b);
    float dd;
    if (r)
        dd = ((p.value[i] - r->value[i]) * k1 + k2 * d) * span / TimeSpan(r->time, q.time);
    else
        dd = k2 * d;

    t = q.tension, c = q.continuity, b = q.bias;
    float k3 = (1 - t) * (1 - c) * (1 + b);
    float k4 = (1 - t) * (1 + c) * (1 - b);
    float ds;
    if (s)
        ds = ((s->value[i] - q.value[i]) * k4 + k3 * d) * span / TimeSpan(p.time, s->time);
    else
        ds = k3 * d;

    float u = (clock - (float)p.time) / span;
    float u2 = u * u;
    float u3 = u2 * u;
    float h2 = 3 * u2 - 2 * u3;
    float h1 = 1 - h2;
    float h4 = u3 - u2;
    float h3 = h4 - u2 + u;
    return h1 * p.value[i] + h2 * q.value[i] + h3 * dd + h4 * ds;
}

static bool Interpolates(const MotionKey& key) {
    return key.curve == CURVE_LINEAR || key.curve == CURVE_TCB;
}

static void MakeLookup(MotionChannel& ch) {
    MotionLookup& look = ch.lookup;
    look.keys.clear();
    look.bounds.clear();
    for (const MotionKey* k = ch.first; k; k = k->next) {
        look.keys.push_back(k);
        look.bounds.push_back((float)k->time);
    }
    std::sort(look.bounds.begin(), look.bounds.end());
    look.bounds.erase(std::unique(look.bounds.begin(), look.bounds.end()), look.bounds.end());
    size_t spans = look.bounds.size();
    look.segment.assign(spans, -1);
    // Segments are painted over the spans from the last in list order back,
    // each span taking the first paint it gets (the segment a walk in list
    // order would evaluate last); nextFree skips painted spans, so each span
    // is visited once.
    std::vector<int> nextFree(spans + 1);
    for (size_t k = 0; k <= spans; k++) nextFree[k] = (int)k;
    auto findFree = [&](int k) {
        int root = k;
        while (nextFree[root] != root) root = nextFree[root];
        while (nextFree[k] != root) {
            int up = nextFree[k];
            nextFree[k] = root;
            k = up;
        }
        return root;
    };
    auto spanOf = [&](float t) {
        return (int)(std::lower_bound(look.bounds.begin(), look.bounds.end(), t) -
                     look.bounds.begin());
    };
    for (int i = (int)look.keys.size() - 2; i >= 0; i--) {
        const MotionKey& p = *look.keys[i];
        const MotionKey& q = *look.keys[i + 1];
        float from = (float)p.time, to = (float)q.time;
        if (!Interpolates(p) || !(from < to)) continue;
        int end = spanOf(to);
        for (int k = findFree(spanOf(from)); k < end; k = findFree(k)) {
            look.segment[k] = i;
            nextFree[k] = k + 1;
        }
    }
    look.keyCount = ch.count;
}

int FindSegment(MotionChannel& ch, float clock) {
    if (ch.lookup.keyCount != ch.count) MakeLookup(ch);
    const std::vector<float>& bounds = ch.lookup.bounds;
    // No span before the first key time (nor for a clock that is NaN).
    if (bounds.empty() || !(clock >= bounds[0])) return -1;
    size_t k = (size_t)(std::upper_bound(bounds.begin(), bounds.end(), clock) - bounds.begin()) - 1;
    return ch.lookup.segment[k];
}

// Writes one channel into its field. hasHold: the field takes the last
// key's value once the clock is past it (every channel but fov). Channels
// of fewer than two keys have had their defaults written by the caller.
static void EvaluateChannel(MotionChannel& ch, float clock, float* field, bool hasHold) {
    if (ch.count == 1) {
        memcpy(field, ch.first->value, sizeof(ch.first->value));
        return;
    }
    if (ch.count < 2) return;
    int at = FindSegment(ch, clock);
    if (at >= 0) {
        const MotionKey* p = ch.lookup.keys[at];
        const MotionKey* q = p->next;
        for (int i = 0; i < 3; i++) {
            field[i] = p->curve == CURVE_LINEAR ? LinearSegment(*p, *q, i, clock)
                                                : TCBSegment(p->prev, *p, *q, q->next, i, clock);
        }
    }
    if (hasHold && clock > (float)ch.last->time)
        memcpy(field, ch.last->value, sizeof(ch.last->value));
}

void SceneObject::Advance(float frames) {
    clock += frames;
    if (!motion) return;
    // Defaults of the channels that cannot interpolate; position and
    // rotation have none and keep their values.
    if (motion->scale.count < 2) scale[0] = scale[1] = scale[2] = 1.0f;
    if (motion->alpha.count < 2) alpha[0] = 1.0f;
    if (motion->fov.count < 2) fov[0] = 34.7f;
    EvaluateChannel(motion->position, clock, position, true);
    EvaluateChannel(motion->rotation, clock, rotation, true);
    EvaluateChannel(motion->scale, clock, scale, true);
    EvaluateChannel(motion->alpha, clock, alpha, true);
    EvaluateChannel(motion->fov, clock, fov, false);
}

void SceneObject::SetMotion(Motion* m) {
    if (motion != m) delete motion;
    motion = m;
}

// The box names the file: a scene may load many motion files.
static int RefuseMotion(MemFile& file, const char* format, long long extra) {
    char reason[160], text[200];
    snprintf(reason, sizeof(reason), format, file.size, extra);
    snprintf(text, sizeof(text), "%s: %s", file.name[0] ? file.name : "(no name)", reason);
    ShowMessageBox(text, "ERROR");
    FreeMemFile(file);
    return 0;
}

static int32_t ReadInt(const unsigned char* p) {
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                     (uint32_t)p[3] << 24);
}

static float ReadFloat(const unsigned char* p) {
    uint32_t bits = (uint32_t)ReadInt(p);
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

int SceneObject::LoadMotion(MemFile file) {
    // A load that failed has said why; a box calling the file unreadable
    // would only repeat it less exactly.
    if (file.size <= 0 && file.fault != FILE_FAULT_NONE) {
        FreeMemFile(file);
        return 0;
    }
    unsigned char header[kSMOTHeaderSize];
    int got = 0;
    ReadMem(file, header, kSMOTHeaderSize, got);
    if (got < kSMOTHeaderSize || memcmp(header, "SMOT", 4) != 0)
        return RefuseMotion(file, "Error Reading Motion memchunk (size %i)", 0);
    if (header[4] != 2)
        return RefuseMotion(file, "Invalid version in Motion memchunk (size %i) should be 2", 0);
    int n = ReadInt(header + 8);
    // The key count comes from the file: a count the data cannot hold would
    // make every missing key field garbage, so such a file is refused whole.
    if (n < 0)
        return RefuseMotion(file, "Invalid key count in Motion memchunk (size %i): %lld keys",
                            n);
    long long need = kSMOTHeaderSize + (long long)kSMOTRecordSize * n;
    if (file.size < need)
        return RefuseMotion(file, "Truncated Motion memchunk (size %i) should be %lld", need);

    Motion* m = new Motion();
    for (int r = 0; r < n; r++) {
        unsigned char rec[kSMOTRecordSize];
        ReadMem(file, rec, kSMOTRecordSize, got);
        MotionKey* keys[3] = {m->AddPositionKey(), m->AddRotationKey(), m->AddScaleKey()};
        int time = ReadInt(rec);
        for (int c = 0; c < 3; c++) {
            MotionKey* k = keys[c];
            k->curve = CURVE_TCB;
            k->time = time;
            for (int i = 0; i < 3; i++) k->value[i] = ReadFloat(rec + 4 + 12 * c + 4 * i);
            k->tension = ReadFloat(rec + 40 + 4 * c);
            k->continuity = ReadFloat(rec + 52 + 4 * c);
            k->bias = ReadFloat(rec + 64 + 4 * c);
        }
    }
    SetMotion(m);
    FreeMemFile(file);
    return 1;
}
