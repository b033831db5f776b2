// Keyframed motion: key adders, Advance with linear and TCB segments, hold
// and defaults, and SMOT motion files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/scene_test_util.h"

namespace {

// Moves SceneObject clocks over hand-built key lists and SMOT bytes, then compares the fields that
// Advance writes with worked values. A test hangs a Motion on an object, appends keys through Key
// and steps the clock; Advance adds its argument to the clock and evaluates the channels there. A
// pair of keys covers the half-open range from its first time up to its second, and position also
// takes the last key's value once the clock is past it. Where nothing applies a field keeps its
// old value, so results depend on earlier steps, and tests use fresh objects or plant a
// recognisable value. The closing tests hold the segment search against a plain walk of the list.
class MotionTest : public SceneTest {};

// The key goes to the tail of the channel whatever its time, so tests can build unsorted lists.
// The curve stands before y and z, so a call that gives y must spell out the curve too. Tension,
// continuity and bias are left alone; callers set them through the returned pointer.
MotionKey* Key(MotionChannel& ch, int time, float x, int curve = CURVE_LINEAR, float y = 0,
               float z = 0) {
    MotionKey* k = Motion::AddKey(ch);
    k->time = time;
    k->value[0] = x;
    k->value[1] = y;
    k->value[2] = z;
    k->curve = curve;
    return k;
}

// Advances a fresh object to the given clock in one step.
void AdvanceTo(SceneObject& o, float clock) { o.Advance(clock - o.clock); }

TEST_F(MotionTest, KeyAddersLinkInInsertionOrder) {
    Motion m;
    MotionKey* a = m.AddPositionKey();
    MotionKey* b = m.AddPositionKey();
    MotionKey* c = m.AddFovKey();
    EXPECT_EQ(m.position.count, 2);
    EXPECT_EQ(m.position.first, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(m.position.last, b);
    MotionKey* d = m.AddPositionKey();  // appended after the tail, not after the first key
    EXPECT_EQ(b->next, d);
    EXPECT_EQ(d->prev, b);
    EXPECT_EQ(m.position.count, 3);
    EXPECT_EQ(m.fov.first, c);
    EXPECT_EQ(m.fov.count, 1);
    // Adding to one channel must leave the others empty, because an empty channel and a keyed one
    // are evaluated differently.
    EXPECT_EQ(m.rotation.count + m.scale.count + m.alpha.count, 0);
    EXPECT_EQ(a->time, 0);
    EXPECT_EQ(a->curve, 0);
    EXPECT_EQ(a->tension, 0.0f);
}

TEST_F(MotionTest, LinearSegmentAndHold) {
    struct Case {
        float clock;
        float expected;
    } cases[] = {{0, 0}, {15, 15}, {29.5f, 29.5f}, {40, 30}};
    for (const Case& c : cases) {
        // Each clock gets its own object. With a shared one, a value left by an earlier clock
        // could hide a segment or hold that did not apply.
        SceneObject o;
        o.motion = new Motion();
        Key(o.motion->position, 0, 0);
        Key(o.motion->position, 30, 30);
        AdvanceTo(o, c.clock);
        EXPECT_FLOAT_EQ(o.position[0], c.expected) << c.clock;
    }
}

TEST_F(MotionTest, ClockExactlyAtTheLastKeyKeepsThePreviousValue) {
    SceneObject o;
    o.motion = new Motion();
    Key(o.motion->position, 0, 0);
    Key(o.motion->position, 30, 30);
    // The first step plants 20 in the field. A single jump to 30 would leave the initial value
    // there and show less clearly that the field was not written.
    o.Advance(20);
    EXPECT_FLOAT_EQ(o.position[0], 20);
    o.Advance(10);  // clock 30: neither the segment nor the hold applies
    EXPECT_FLOAT_EQ(o.position[0], 20);
    o.Advance(1);
    EXPECT_FLOAT_EQ(o.position[0], 30);
}

TEST_F(MotionTest, BeforeTheFirstKeyTheFieldKeepsItsValue) {
    SceneObject o;
    o.motion = new Motion();
    Key(o.motion->position, 10, 5);
    Key(o.motion->position, 20, 7);
    // A value that neither key could produce shows that clock 5, which lies before time 10, writes
    // nothing.
    o.position[0] = -3;
    o.Advance(5);
    EXPECT_EQ(o.position[0], -3);
}

TEST_F(MotionTest, OneKeySetsAllComponentsAtAnyClock) {
    for (float clock : {0.0f, 50.0f, 1000.0f}) {
        SceneObject o;
        o.motion = new Motion();
        // A single key has no segment, so its time of 500 and its TCB curve play no part: the
        // clocks 0, 50 and 1000 lie on both sides of it and give the same result.
        Key(o.motion->rotation, 500, 1, CURVE_TCB, 2, 3);
        AdvanceTo(o, clock);
        EXPECT_EQ(o.rotation[0], 1);
        EXPECT_EQ(o.rotation[1], 2);
        EXPECT_EQ(o.rotation[2], 3);
    }
}

TEST_F(MotionTest, EqualTimesAndUnknownCurvesDoNotInterpolate) {
    SceneObject o;
    o.motion = new Motion();
    Key(o.motion->position, 10, 1);
    Key(o.motion->position, 10, 2);
    Key(o.motion->position, 20, 3);
    // Were no segment chosen at clock 10, 99 would remain; were the empty pair evaluated, it would
    // divide by a time span of zero.
    o.position[0] = 99;
    o.Advance(10);  // [10,10) is empty; [10,20) starts at the second key
    EXPECT_FLOAT_EQ(o.position[0], 2);

    SceneObject p;
    p.motion = new Motion();
    Key(p.motion->position, 0, 0, 2);
    Key(p.motion->position, 10, 10);
    p.position[0] = 42;
    p.Advance(5);
    EXPECT_EQ(p.position[0], 42);  // curve 2: unchanged inside the segment
    p.Advance(6);
    EXPECT_EQ(p.position[0], 10);  // the hold still applies
}

TEST_F(MotionTest, KeysOutOfOrderLetTheLastMatchingPairWin) {
    SceneObject o;
    o.motion = new Motion();
    Key(o.motion->position, 0, 0);
    Key(o.motion->position, 20, 20);
    Key(o.motion->position, 0, 100);
    Key(o.motion->position, 20, 200);
    // The pairs are (0,20), (20,0) and (0,20). The middle one spans no time. The first would give
    // 10, but the third comes later in the list and overwrites it.
    o.Advance(10);
    // Pairs (0,20) and (0,20) again apply, the last wins: 100 + 10 * 5.
    EXPECT_FLOAT_EQ(o.position[0], 150);
}

TEST_F(MotionTest, DefaultsAndChannelsWithoutKeys) {
    SceneObject o;
    o.motion = new Motion();
    Key(o.motion->position, 0, 0);
    Key(o.motion->position, 10, 10);
    o.rotation[1] = 7;
    o.Advance(5);
    EXPECT_EQ(o.rotation[1], 7);  // no rotation keys: kept
    // With a Motion present, Advance fills scale, alpha and fov with defaults when those channels
    // have no keys. Rotation has no such default, so the planted 7 survives.
    EXPECT_EQ(o.scale[0], 1);
    EXPECT_EQ(o.scale[1], 1);
    EXPECT_EQ(o.scale[2], 1);
    EXPECT_EQ(o.alpha[0], 1.0f);
    EXPECT_EQ(o.fov[0], 34.7f);
    o.Advance(20);
    EXPECT_EQ(o.rotation[1], 7);
    EXPECT_EQ(o.position[0], 10);

    SceneObject bare;  // no Motion: only the clock moves
    bare.Advance(3);
    EXPECT_EQ(bare.clock, 3);
    EXPECT_EQ(bare.scale[0], 0);
}

TEST_F(MotionTest, FovHasNoHold) {
    SceneObject cam;
    cam.motion = new Motion();
    Key(cam.motion->fov, 0, 34.7f);
    Key(cam.motion->fov, 10, 60.0f);
    // Small steps are needed so that fov holds an interpolated value, about 57.47, before the
    // clock passes the last key. One jump to 12 would skip the segment entirely.
    cam.Advance(3);
    cam.Advance(3);
    cam.Advance(3);
    float atNine = cam.fov[0];
    EXPECT_FLOAT_EQ(atNine, 34.7f + 0.9f * (60.0f - 34.7f));
    cam.Advance(3);  // clock 12, past the last key
    EXPECT_EQ(cam.fov[0], atNine);
    EXPECT_NE(cam.fov[0], 60.0f);
}

TEST_F(MotionTest, TCBPassesThroughTheMiddleKeyWithFlatTangents) {
    // (0, 0), (10, 10), (20, 0), tension, continuity and bias 0.
    auto make = [](SceneObject& o) {
        o.motion = new Motion();
        Key(o.motion->position, 0, 0, CURVE_TCB);
        Key(o.motion->position, 10, 10, CURVE_TCB);
        Key(o.motion->position, 20, 0, CURVE_TCB);
    };
    SceneObject at10, at9, at11;
    make(at10), make(at9), make(at11);
    at10.Advance(10);
    at9.Advance(9);
    at11.Advance(11);
    // An exact comparison works because clock 10 opens the second segment, where the Hermite
    // weight of the starting key is 1 and the other three weights are 0.
    EXPECT_EQ(at10.position[0], 10.0f);
    // Both tangents at frame 10 are 0: hand-worked Hermite values 9.81 on
    // both sides, symmetric about the key.
    EXPECT_NEAR(at9.position[0], 9.81f, 1e-4f);
    // One tenth into the falling segment the key values give 10 x 0.972 = 9.72. The end tangent of
    // -10 with weight -0.009 adds 0.09.
    EXPECT_NEAR(at11.position[0], 9.81f, 1e-4f);
}

// Tension, continuity and bias that differ per key, worked by hand (every
// value below is exact in binary): inner segment with both neighbours, and
// the one-sided first and last segments.
TEST_F(MotionTest, TCBUsesEachKeysOwnParameters) {
    auto make = [](SceneObject& o) {
        o.motion = new Motion();
        Key(o.motion->position, 0, 0, CURVE_TCB);
        MotionKey* b = Key(o.motion->position, 10, 10, CURVE_TCB);
        b->tension = 0.5f, b->continuity = 0.25f, b->bias = -0.5f;
        MotionKey* c = Key(o.motion->position, 25, 30, CURVE_TCB);
        c->tension = -0.25f, c->continuity = -0.5f, c->bias = 0.75f;
        Key(o.motion->position, 40, 0, CURVE_TCB);
    };
    // At clock 5 the tangent leaving key 0 is 10, the plain difference. The one entering key 10 is
    // 0.4 x (0.1875 x 10 + 0.9375 x 20) = 8.25, where 0.4 is 10 / 25, the segment's share of the
    // time between the neighbours. The midpoint is then 5 + 0.125 x (10 - 8.25) = 5.21875.
    struct Case {
        float clock, expected;
    } cases[] = {{5, 5.21875f}, {17.5f, 17.26953125f}, {32.5f, 19.23828125f}};
    for (const Case& c : cases) {
        SceneObject o;
        make(o);
        o.Advance(c.clock);
        EXPECT_FLOAT_EQ(o.position[0], c.expected) << c.clock;
    }
    // With no neighbour on either side both tangents fall back to the difference of 10, they
    // cancel at the midpoint, and the curve becomes a straight line.
    EXPECT_FLOAT_EQ(TCBSegment(nullptr, MotionKey{0, {0, 0, 0}, 0, 0, 0, 1, nullptr, nullptr},
                               MotionKey{10, {10, 0, 0}, 0, 0, 0, 1, nullptr, nullptr}, nullptr,
                               0, 5),
                    5.0f);
}

// --- motion files -------------------------------------------------------------

std::vector<uint8_t> TwoKeyFile() {
    SMOTKey a, b;
    a.time = 0;
    b.time = 30;
    b.position[0] = 3, b.position[1] = 4, b.position[2] = 5;
    b.rotation[1] = 90;
    b.scale[2] = 2;
    // Each key stores one set of parameters per channel: index 0 goes to position, 1 to rotation
    // and 2 to scale. All nine values differ so that a mixed-up index or parameter shows.
    b.tension[0] = 0.1f, b.tension[1] = 0.2f, b.tension[2] = 0.3f;
    b.continuity[0] = 0.4f, b.continuity[1] = 0.5f, b.continuity[2] = 0.6f;
    b.bias[0] = 0.7f, b.bias[1] = 0.8f, b.bias[2] = 0.9f;
    return WriteSMOT({a, b});
}

TEST_F(MotionTest, LoadMotionFillsThreeTCBChannels) {
    SceneObject o;
    ASSERT_EQ(o.LoadMotion(BytesFile("a.mot", TwoKeyFile())), 1);
    ASSERT_NE(o.motion, nullptr);
    const Motion& m = *o.motion;
    EXPECT_EQ(m.position.count, 2);
    EXPECT_EQ(m.rotation.count, 2);
    EXPECT_EQ(m.scale.count, 2);
    EXPECT_EQ(m.alpha.count + m.fov.count, 0);
    const MotionKey* p = m.position.first->next;
    const MotionKey* r = m.rotation.first->next;
    const MotionKey* s = m.scale.first->next;
    // The three channels are filled from the same record, so they share its time, and the loader
    // marks each key as TCB.
    for (const MotionKey* k : {p, r, s}) {
        EXPECT_EQ(k->time, 30);
        EXPECT_EQ(k->curve, CURVE_TCB);
    }
    EXPECT_EQ(p->value[2], 5.0f);
    EXPECT_EQ(r->value[1], 90.0f);
    EXPECT_EQ(s->value[2], 2.0f);
    EXPECT_EQ(p->tension, 0.1f);
    EXPECT_EQ(r->continuity, 0.5f);
    EXPECT_EQ(s->bias, 0.9f);
    // Clock 31 is past the last key at 30, so the hold copies that key's value without any
    // interpolation.
    o.Advance(31);
    EXPECT_EQ(o.position[1], 4.0f);
}

TEST_F(MotionTest, VersionOnlyLooksAtTheLowByte) {
    std::vector<uint8_t> bytes = TwoKeyFile();
    // The version occupies bytes 4 to 7 with the low byte first. Byte 4 keeps its valid 2 while
    // the upper three are filled with other values.
    bytes[5] = 0x7A, bytes[6] = 0x01, bytes[7] = 0xFF;
    SceneObject o;
    EXPECT_EQ(o.LoadMotion(BytesFile("v.mot", bytes)), 1);
}

TEST_F(MotionTest, ZeroKeysGiveAnEmptyMotion) {
    SceneObject o;
    ASSERT_EQ(o.LoadMotion(BytesFile("z.mot", WriteSMOT({}))), 1);
    // A file without keys still attaches a Motion, which matters afterwards: Advance then writes
    // the default scale of 1, while position keeps its 5.
    ASSERT_NE(o.motion, nullptr);
    EXPECT_EQ(o.motion->KeyCount(), 0);
    o.position[0] = 5;
    o.Advance(1);
    EXPECT_EQ(o.scale[1], 1);
    EXPECT_EQ(o.position[0], 5);
}

TEST_F(MotionTest, RefusedFilesShowTheBoxNamingTheFileAndKeepThePreviousMotion) {
    std::vector<uint8_t> good = TwoKeyFile();
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<uint8_t> badVersion = good;
    badVersion[4] = 3;
    std::vector<uint8_t> negative = good;
    // The key count starts at byte 8 with its low byte first, so byte 11 holds the sign bit.
    negative[11] = 0x80;  // N < 0
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    // Ten bytes end inside the 16-byte header, in the middle of the key count, so this case fails
    // before any record is considered.
    std::vector<uint8_t> header(good.begin(), good.begin() + 10);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {"magic", badMagic, "Error Reading Motion memchunk (size 200)"},
        {"version", badVersion, "Invalid version in Motion memchunk (size 200) should be 2"},
        {"negative count", negative, "Invalid key count in Motion memchunk (size 200)"},
        {"short records", truncated, "Truncated Motion memchunk (size 199) should be 200"},
        {"short header", header, "Error Reading Motion memchunk (size 10)"},
        {"missing file", {}, "Error Reading Motion memchunk (size 0)"},
    };
    // The sizes in the expected messages rest on this length, so the test stops here if the record
    // layout changes.
    ASSERT_EQ(good.size(), 200u);  // 16 + 2 x 92
    for (const Case& c : cases) {
        SceneObject o;
        // A refused file must leave this pointer in place. Comparing addresses also catches a
        // loader that swaps in a new, empty Motion before it has checked the data.
        Motion* previous = new Motion();
        o.motion = previous;
        testing::internal::CaptureStderr();
        EXPECT_EQ(o.LoadMotion(BytesFile("bad.mot", c.bytes)), 0) << c.what;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("ERROR: bad.mot: " + c.text), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": one line";
        EXPECT_EQ(o.motion, previous) << c.what;
    }
}

// The segment search against a table worked out by hand: keys at 0, 10,
// 10, 20, 5 (curve 2: no segment) and 30, in that list order.
TEST_F(MotionTest, FindSegmentGivesTheSegmentAWalkWouldEvaluateLast) {
    MotionChannel ch;
    Motion m;
    Key(m.position, 0, 0);
    Key(m.position, 10, 1);
    Key(m.position, 10, 2);
    Key(m.position, 20, 3, 2);  // (20 -> 5) is empty anyway
    Key(m.position, 5, 4, 2);   // (5 -> 30) does not interpolate
    Key(m.position, 30, 5);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float clock;
        // Segment i runs from key i to key i + 1, and -1 means that none applies. Clock 25 lies in
        // (5 -> 30), but that pair has curve 2. Clock 5 still gives 0 because the rejected pair
        // does not displace the earlier match. The last three rows step back in time to show that
        // the answer does not depend on the previous query.
        int segment;
    } cases[] = {{-1, -1}, {-inf, -1}, {0, 0},   {4.5f, 0},   {5, 0},     {9.99f, 0},
                 {10, 2},  {15, 2},    {19.99f, 2}, {20, -1}, {25, -1},   {30, -1},
                 {1e9f, -1}, {inf, -1}, {std::nanf(""), -1}, {10, 2}, {0, 0}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(FindSegment(m.position, c.clock), c.segment) << c.clock;
    // A key added later is seen: (30 -> 40) from index 5.
    Key(m.position, 40, 6);
    EXPECT_EQ(FindSegment(m.position, 35), 5);
    EXPECT_EQ(FindSegment(m.position, 15), 2);
}

// The plain walk over every pair of keys in list order, as the motion was
// first evaluated: the searched evaluation must give the same bits.
void WalkChannel(const MotionChannel& ch, float clock, float* field, bool hasHold) {
    // This must come before the pair loop, which finds no pair in a one-key list and would leave
    // the field untouched.
    if (ch.count == 1) {
        memcpy(field, ch.first->value, sizeof(ch.first->value));
        return;
    }
    if (ch.count < 2) return;
    for (const MotionKey* p = ch.first; p && p->next; p = p->next) {
        const MotionKey* q = p->next;
        // The upper bound is exclusive, so at a shared key time the later segment is used, and a
        // pair with equal or falling times matches no clock. The loop does not stop at a match:
        // later pairs overwrite earlier ones.
        if (!((float)p->time <= clock && clock < (float)q->time)) continue;
        // Skipping rather than stopping lets the result of an earlier matching pair stand.
        if (p->curve != CURVE_LINEAR && p->curve != CURVE_TCB) continue;
        for (int i = 0; i < 3; i++)
            field[i] = p->curve == CURVE_LINEAR ? LinearSegment(*p, *q, i, clock)
                                                : TCBSegment(p->prev, *p, *q, q->next, i, clock);
    }
    // The comparison is strict, so a clock exactly on the last key's time is left to the pairs.
    // The hold runs after them and overrides any match in an unsorted list.
    if (hasHold && clock > (float)ch.last->time) memcpy(field, ch.last->value, sizeof(ch.last->value));
}

TEST_F(MotionTest, SearchedEvaluationMatchesTheWalkBitForBit) {
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps by definition, and the low eight bits are dropped because they
    // repeat after short periods in a generator of this kind. The fixed seed makes a failing trial
    // repeatable.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    for (int trial = 0; trial < 300; trial++) {
        SceneObject o;
        o.motion = new Motion();
        int keys = 2 + (int)(next() % 30);
        bool sorted = trial % 3 != 0;  // a third out of order, with repeated times
        int time = (int)(next() % 50) - 25;
        for (int k = 0; k < keys; k++) {
            // Sorted times grow by 0, 7, 14 or 21, so equal neighbours occur there as well.
            // Unsorted times fall between -20 and 39.
            time = sorted ? time + (int)(next() % 4) * 7 : (int)(next() % 60) - 20;
            // About one key in eight gets curve 2, which does not interpolate, so gaps appear
            // inside the list.
            int curve = next() % 8 == 0 ? 2 : (int)(next() % 2);
            MotionKey* key = Key(o.motion->position, time, (float)(next() % 1000) / 7, curve,
                                 (float)(next() % 100) - 50, (float)(next() % 10) / 3);
            key->tension = (float)(next() % 5) / 4 - 0.5f;
            key->continuity = (float)(next() % 5) / 4 - 0.5f;
            key->bias = (float)(next() % 5) / 4 - 0.5f;
        }
        // Every key time, a little either side, before the first and after
        // the last; then the same times backwards.
        std::vector<float> clocks = {-1000, 1000};
        for (const MotionKey* k = o.motion->position.first; k; k = k->next)
            for (float d : {-0.25f, 0.0f, 0.5f}) clocks.push_back((float)k->time + d);
        // Going up and then back down makes the search move in both directions, and each turn
        // starts from a field already holding an earlier result.
        std::sort(clocks.begin(), clocks.end());
        std::vector<float> back(clocks.rbegin(), clocks.rend());
        clocks.insert(clocks.end(), back.begin(), back.end());
        float want[3];
        // The walk needs the same starting value as the object, and both carry it from clock to
        // clock, since a clock that no segment covers leaves the old value standing.
        memcpy(want, o.position, sizeof(want));
        for (float c : clocks) {
            o.Advance(c - o.clock);
            // The walk is given the object's own clock, because adding the difference c - o.clock
            // can round to something slightly different from c.
            WalkChannel(o.motion->position, o.clock, want, true);
            // Comparing bytes is stricter than comparing floats: it also tells 0 from -0.
            ASSERT_EQ(memcmp(o.position, want, sizeof(want)), 0)
                << "trial " << trial << " clock " << o.clock << ": " << o.position[0] << " vs "
                << want[0];
        }
    }
}

}  // namespace
