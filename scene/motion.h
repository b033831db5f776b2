// Keyframed motion: five channels of keys (position, rotation, scale, alpha,
// fov) evaluated linearly or as Kochanek-Bartels splines by
// SceneObject::Advance (scene/motion.cpp).
#pragma once
#include <vector>

constexpr int CURVE_LINEAR = 0;
constexpr int CURVE_TCB = 1;

struct MotionKey {
    int time = 0;  // frames
    float value[3] = {};
    float tension = 0;
    float continuity = 0;
    float bias = 0;
    int curve = 0;  // CURVE_LINEAR, CURVE_TCB, anything else: not interpolated
    MotionKey* next = nullptr;
    MotionKey* prev = nullptr;
};

// Which segment a channel evaluates at a given clock, found by a binary
// search instead of a walk over every key: the key times cut the time line
// into spans, and each span holds the segment evaluated there (the last in
// list order whose start time <= clock < end time and whose curve
// interpolates). Made from the keys when the channel is first evaluated
// after keys were added: keys are only appended while a scene loads and are
// read afterwards.
struct MotionLookup {
    std::vector<const MotionKey*> keys;  // the channel's keys in list order
    std::vector<float> bounds;           // the distinct key times (as floats), ascending
    std::vector<int> segment;            // per span [bounds[k], bounds[k + 1]): index in keys of the segment's start key, or -1
    int keyCount = -1;                   // the channel's count when made; -1: not made yet
};

// Keys in insertion order (not sorted).
struct MotionChannel {
    MotionKey* first = nullptr;  // the first key added, or null
    MotionKey* last = nullptr;   // the last key added: appending needs no walk
    int count = 0;               // number of keys in the list
    MotionLookup lookup;         // the segment search, made from the keys
};

// The start key's index in the lookup's keys of the segment the channel
// evaluates at clock, or -1 for none; (re)makes the lookup when keys were
// added since.
int FindSegment(MotionChannel& channel, float clock);

struct Motion {
    Motion() = default;
    ~Motion();  // frees every key
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    MotionChannel position;
    MotionChannel rotation;
    MotionChannel scale;
    MotionChannel alpha;
    MotionChannel fov;

    // Key adders: append a zero key to the channel and return it, in
    // constant time (a motion of many keys loads in linear time).
    MotionKey* AddPositionKey() { return AddKey(position); }
    MotionKey* AddRotationKey() { return AddKey(rotation); }
    MotionKey* AddScaleKey() { return AddKey(scale); }
    MotionKey* AddAlphaKey() { return AddKey(alpha); }
    MotionKey* AddFovKey() { return AddKey(fov); }

    static MotionKey* AddKey(MotionChannel& channel);
    int KeyCount() const {
        return position.count + rotation.count + scale.count + alpha.count + fov.count;
    }
};

// One segment's value for component i, in single precision. P starts the
// segment and Q ends it; R (before P) and S (after Q) may be null.
float LinearSegment(const MotionKey& p, const MotionKey& q, int i, float clock);
float TCBSegment(const MotionKey* r, const MotionKey& p, const MotionKey& q,
                 const MotionKey* s, int i, float clock);

// Size in bytes of a SMOT file header and of one key record.
constexpr int kSMOTHeaderSize = 16;
constexpr int kSMOTRecordSize = 92;
