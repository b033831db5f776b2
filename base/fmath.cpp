// The elementary functions of base/fmath.h in plain IEEE-754 double
// arithmetic: add, subtract, multiply, divide, square root, integer bit
// work. No fused multiply-add (the build compiles with -ffp-contract=off and
// nothing here asks for one) and no C library call, so every compiler on
// every processor computes the same bits.
//
// Each function reduces its argument exactly (or to far more bits than a
// double holds), evaluates a short polynomial from base/fmath_coeffs.h on the
// reduced argument, and carries the parts that decide the last bit as
// double-doubles (an unevaluated sum hi + lo of two doubles, worth about 106
// bits). The double results are within 1 ulp of the correctly rounded ones
// (tests/fmath_accuracy_test.cpp measures it against MPFR); the float
// functions compute in double and round once.
#include "base/fmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/fmath_coeffs.h"

namespace {

// ---- Bits ------------------------------------------------------------------

uint64_t Bits(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

double FromBits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

bool IsNan(double x) { return x != x; }

double Inf() { return FromBits(0x7FF0000000000000ull); }

double Nan() { return FromBits(0x7FF8000000000000ull); }

// 2^e for a normal exponent, -1022 <= e <= 1023.
double Pow2(int e) { return FromBits((uint64_t)(e + 1023) << 52); }

// x * 2^e for any e, one rounding at most (in the subnormal range).
double Scale(double x, int e) {
    while (e > 1023) x *= Pow2(1023), e -= 1023;
    while (e < -1022) {
        // Two steps so that only the last one can round.
        if (e < -1022 - 53) x *= Pow2(-1022), e += 1022;
        else { x *= Pow2(e + 53); e = -53; }
    }
    return x * Pow2(e);
}

// The nearest integer to x (ties to even), for |x| < 2^51.
double RoundToInt(double x) {
    const double shifter = 0x1.8p52;
    return x >= 0 ? (x + shifter) - shifter : (x - shifter) + shifter;
}

// ---- Double-double arithmetic --------------------------------------------

struct DD {
    double hi;  // the value rounded to double
    double lo;  // what hi leaves out
};

// a + b exactly, for any a, b.
DD TwoSum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a + b exactly, when |a| >= |b| (or a is 0).
DD FastTwoSum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly (Dekker: each factor split into two 26-bit halves), for
// |a|, |b| < 2^996.
DD TwoProd(double a, double b) {
    const double split = 134217729.0;  // 2^27 + 1
    double p = a * b;
    double ca = split * a, cb = split * b;
    double ah = ca - (ca - a), al = a - ah;
    double bh = cb - (cb - b), bl = b - bh;
    double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

DD Add(DD a, DD b) {
    DD s = TwoSum(a.hi, b.hi);
    DD t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = FastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return FastTwoSum(s.hi, s.lo);
}

DD Mul(DD a, DD b) {
    DD p = TwoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

DD Mul(DD a, double b) {
    DD p = TwoProd(a.hi, b);
    p.lo += a.lo * b;
    return FastTwoSum(p.hi, p.lo);
}

DD Div(DD a, DD b) {
    double q = a.hi / b.hi;
    DD p = TwoProd(q, b.hi);
    double r = ((a.hi - p.hi) - p.lo + a.lo - q * b.lo) / b.hi;
    return FastTwoSum(q, r);
}

double Horner(const double* c, int n, double z) {
    double p = c[n - 1];
    for (int i = n - 2; i >= 0; i--) p = p * z + c[i];
    return p;
}

template <int N>
double Poly(const double (&c)[N], double z) {
    return Horner(c, N, z);
}

// ---- Argument reduction for sin, cos, tan ----------------------------------

struct Reduced {
    int quadrant;  // x = quadrant * pi/2 + r, taken mod 4
    DD r;          // |r| <= pi/4 (and a hair)
};

// x = k * pi/2 + r for any finite x, exactly to about 2^-130 of r: x's
// 53-bit integer significand times the bits of 2/pi that matter (the ones
// that make whole multiples of 4 quadrants drop out), in 32-bit limbs.
Reduced ReduceHuge(double x) {
    uint64_t b = Bits(x);
    int exponent = (int)((b >> 52) & 0x7FF);
    uint64_t m = (b & 0x000FFFFFFFFFFFFFull) | (1ull << 52);
    int e = exponent - 1075;  // |x| = m * 2^e
    // Skip words whose products with m are multiples of 4.
    int first = 0;
    while (e - 32 * (first + 1) >= 2) first++;
    const int words = 7;
    uint32_t a[2] = {(uint32_t)m, (uint32_t)(m >> 32)};
    uint32_t w[words];  // most significant first
    for (int i = 0; i < words; i++) w[i] = kTwoOverPiBits[first + i];
    // p = m * (w as one integer), little-endian limbs.
    uint32_t p[words + 2] = {};
    for (int i = 0; i < 2; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < words; j++) {  // from the least significant word up
            int at = i + j;
            uint64_t t = (uint64_t)a[i] * w[words - 1 - j] + p[at] + carry;
            p[at] = (uint32_t)t;
            carry = t >> 32;
        }
        p[i + words] = (uint32_t)carry;
    }
    // |x| * 2/pi = p * 2^-point.
    int point = 32 * (first + words) - e;
    auto bits64 = [&](int from) {  // bits [from, from + 64) of p
        uint64_t v = 0;
        for (int k = 63; k >= 0; k--) {
            int bit = from + k;
            uint64_t one = bit >= 0 && bit < 32 * (words + 2) ? (p[bit / 32] >> (bit % 32)) & 1 : 0;
            v = (v << 1) | one;
        }
        return v;
    };
    int quadrant = (int)(bits64(point) & 3);
    uint64_t hi = bits64(point - 64), lo = bits64(point - 128);
    double sign = 1;
    if (hi >> 63) {  // fraction >= 1/2: the next quadrant, r negative
        quadrant = (quadrant + 1) & 3;
        lo = ~lo + 1;
        hi = ~hi + (lo == 0 ? 1 : 0);
        sign = -1;
    }
    int shift = 0;
    if (hi == 0) hi = lo, lo = 0, shift = 64;
    int lz = 0;
    while (!(hi >> 63)) hi = (hi << 1) | (lo >> 63), lo <<= 1, lz++;
    shift += lz;
    // fraction = (hi * 2^64 + lo) * 2^(-128 - shift)
    double fh = (double)(hi >> 11) * Pow2(-53 - shift);
    double fl = (double)(((hi & 0x7FF) << 53) | (lo >> 11)) * Pow2(-117 - shift);
    DD f = FastTwoSum(fh, fl);
    DD r = Mul(f, DD{kPio2Hi, kPio2Lo});
    if (x < 0) sign = -sign, quadrant = (4 - quadrant) & 3;
    return {quadrant, {sign * r.hi, sign * r.lo}};
}

Reduced Reduce(double x) {
    if (std::fabs(x) <= 0x1.921fb54442d18p-1) return {0, {x, 0}};
    if (std::fabs(x) < 0x1p20) {
        // k * kPio2A and k * kPio2B are exact (k has at most 21 bits), and so
        // is x - k * kPio2A (they are close and on a common grid).
        double k = RoundToInt(x * kTwoOverPi);
        double r1 = x - k * kPio2A;
        DD r = TwoSum(r1, -k * kPio2B);
        DD s = TwoSum(r.hi, -k * kPio2C);
        s.lo += r.lo;
        s = FastTwoSum(s.hi, s.lo);
        // Close to a multiple of pi/2 the 119 bits of pi/2 above may not
        // be enough: the exact way then.
        if (std::fabs(s.hi) > 0x1p-20) return {(int)((int64_t)k & 3), s};
    }
    return ReduceHuge(x);
}

// sin and cos of r (|r| <= pi/4) as double-doubles.
DD SinDD(DD r) {
    double z = r.hi * r.hi;
    double tail = r.hi * z * Poly(kSinPoly, z) + r.lo * (1 - 0.5 * z);
    return FastTwoSum(r.hi, tail);
}

DD CosDD(DD r) {
    DD sq = TwoProd(r.hi, r.hi);  // r^2 exactly, so that 1 - r^2/2 loses nothing
    double z = sq.hi;
    double hz = 0.5 * z;
    double w = 1 - hz;
    double tail = ((1 - w) - hz) + (z * z * Poly(kCosPoly, z) - 0.5 * sq.lo - r.hi * r.lo);
    return FastTwoSum(w, tail);
}

// ---- exp ------------------------------------------------------------------

// e^r - 1 for |r| <= ln2/2 (and a hair), r a double-double.
DD ExpM1Core(DD r) {
    DD sq = TwoProd(r.hi, r.hi);
    DD s = TwoSum(r.hi, 0.5 * sq.hi);
    double tail = s.lo + 0.5 * sq.lo + r.lo * (1 + r.hi) + r.hi * sq.hi * Poly(kExpPoly, r.hi);
    return TwoSum(s.hi, tail);
}

// 2^k * (1 + t), rounded once, in the subnormal range too.
double ScaleOnePlus(int k, DD t) {
    DD s = TwoSum(1, t.hi);
    if (k >= -1021) return Scale(s.hi + (s.lo + t.lo), k);
    // A subnormal result is a whole multiple of 2^-1074: round the
    // double-double in those units to an integer n, then scale n exactly.
    double uh = Scale(s.hi, k + 1074), ul = Scale(s.lo + t.lo, k + 1074);
    if (uh >= 0x1p52) return Scale(s.hi + (s.lo + t.lo), k);  // no longer subnormal
    double n = RoundToInt(uh);
    double rem = (uh - n) + ul;  // uh - n is exact
    if (rem > 0.5 || (rem == 0.5 && RoundToInt(n * 0.5) != n * 0.5)) n += 1;
    else if (rem < -0.5 || (rem == -0.5 && RoundToInt(n * 0.5) != n * 0.5)) n -= 1;
    return n * 0x1p-52 * Pow2(-1022);
}

// e^x = 2^k * e^r with r a double-double; k = 0 when |x| <= ln2/2.
void ExpReduce(double x, int& k, DD& r) {
    double kd = RoundToInt(x * kInvLn2);
    // x - kd * kLn2A is exact (kd has at most 11 bits, kLn2A 42).
    double r1 = x - kd * kLn2A;
    r = TwoSum(r1, -kd * kLn2B);
    k = (int)kd;
}

// ---- log2 -----------------------------------------------------------------

// log2 x for finite x > 0, as a double-double good to about 2^-100.
DD Log2DD(double x) {
    int e = 0;
    if (x < 0x1p-1022) x *= 0x1p54, e = -54;
    uint64_t b = Bits(x);
    e += (int)((b >> 52) & 0x7FF) - 1023;
    double m = FromBits((b & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    if (m > 0x1.6a09e667f3bcdp+0) m *= 0.5, e++;  // m in [sqrt(1/2), sqrt(2)]
    // s = (m - 1) / (m + 1); m - 1 is exact.
    DD num = {m - 1, 0};
    DD den = TwoSum(m, 1);
    DD s = Div(num, den);
    // atanh s = s (1 + z/3 + z^2/5 + z^3 p(z)), z = s^2
    DD z = Mul(s, s);
    DD a = Add(DD{kFifthHi, kFifthLo}, DD{z.hi * Poly(kAtanhPoly, z.hi), 0});
    DD c = Add(DD{kThirdHi, kThirdLo}, Mul(z, a));
    DD d = Add(DD{1, 0}, Mul(z, c));
    DD l = Mul(Mul(s, d), DD{kTwoOverLn2Hi, kTwoOverLn2Lo});
    return Add(DD{(double)e, 0}, l);
}

// ---- atan -----------------------------------------------------------------

// atan(a / b) for a, b >= 0 double-doubles, not both 0, of moderate size.
DD AtanRatio(DD a, DD b) {
    bool swapped = a.hi > b.hi;
    if (swapped) std::swap(a, b);  // a / b <= 1 now; the angle is pi/2 - atan(a / b)
    // atan(a/b) = atan(j/8) + atan(u), u = (a - c b) / (b + c a), c = j/8
    // the nearest eighth to a/b, so |u| <= 1/16. The ratio itself is needed
    // only to pick j; u is formed from a and b directly, exactly up to the
    // one double-double division.
    int j = (int)(a.hi / b.hi * 8 + 0.5);
    DD u;
    if (j == 0) {
        u = Div(a, b);
    } else {
        double c = j * 0.125;
        DD cb = TwoProd(c, b.hi), ca = TwoProd(c, a.hi);
        DD num = TwoSum(a.hi, -cb.hi);  // a and c b are close: nothing cancels unseen
        num.lo += (a.lo - cb.lo) - c * b.lo;
        DD den = TwoSum(b.hi, ca.hi);
        den.lo += (b.lo + ca.lo) + c * a.lo;
        u = Div(FastTwoSum(num.hi, num.lo), FastTwoSum(den.hi, den.lo));
    }
    double z = u.hi * u.hi;
    double tail = kAtanEighths[j][1] + u.lo + u.hi * z * Poly(kAtanPoly, z);
    DD s = TwoSum(kAtanEighths[j][0], u.hi);
    s.lo += tail;
    s = FastTwoSum(s.hi, s.lo);
    if (swapped) s = Add(DD{kPio2Hi, kPio2Lo}, DD{-s.hi, -s.lo});
    return s;
}

double Atan2Impl(double y, double x) {
    if (IsNan(x) || IsNan(y)) return x + y;
    double ay = std::fabs(y), ax = std::fabs(x);
    bool neg = std::signbit(y), left = std::signbit(x);
    double a;  // the angle for |y|, |x|
    if (ay == 0) {
        a = left ? kPiHi : 0.0;
        return neg ? -a : a;
    }
    if (ax == Inf() && ay == Inf()) {
        DD quarter = {kPio2Hi / 2, kPio2Lo / 2};
        DD r = left ? Add(DD{kPiHi, kPiLo}, DD{-quarter.hi, -quarter.lo}) : quarter;
        a = r.hi + r.lo;  // 3pi/4 or pi/4
        return neg ? -a : a;
    }
    if (ax == Inf()) {
        a = left ? kPiHi : 0.0;
        return neg ? -a : a;
    }
    if (ay == Inf() || ax == 0) return neg ? -kPio2Hi : kPio2Hi;
    // Far apart: the ratio alone (or pi/2) decides.
    int ey = (int)((Bits(ay) >> 52) & 0x7FF), ex = (int)((Bits(ax) >> 52) & 0x7FF);
    DD r;
    if (ey - ex > 60) {
        r = {kPio2Hi, kPio2Lo};
    } else if (ex - ey > 60 && !left) {
        double t = ay / ax;  // atan t = t here, to the last bit
        return neg ? -t : t;
    } else {
        // Bring both near 1 so that the exact products inside cannot
        // overflow or lose bits to the subnormal range.
        int shift = 1023 - (ex > ey ? ex : ey);
        double sy = Scale(ay, shift), sx = Scale(ax, shift);
        r = AtanRatio(DD{sy, 0}, DD{sx, 0});
    }
    if (left) r = Add(DD{kPiHi, kPiLo}, DD{-r.hi, -r.lo});
    double v = r.hi + r.lo;
    return neg ? -v : v;
}

}  // namespace

// ---- The functions -----------------------------------------------------------

double Sin(double x) {
    if (IsNan(x) || std::fabs(x) == Inf()) return Nan();
    if (std::fabs(x) < 0x1p-26) return x;  // sin x = x to the last bit (and keeps -0)
    Reduced a = Reduce(x);
    DD v;
    switch (a.quadrant) {
        case 0: v = SinDD(a.r); break;
        case 1: v = CosDD(a.r); break;
        case 2: v = SinDD(a.r), v.hi = -v.hi, v.lo = -v.lo; break;
        default: v = CosDD(a.r), v.hi = -v.hi, v.lo = -v.lo; break;
    }
    return v.hi + v.lo;
}

double Cos(double x) {
    if (IsNan(x) || std::fabs(x) == Inf()) return Nan();
    if (std::fabs(x) < 0x1p-27) return 1.0;
    Reduced a = Reduce(x);
    DD v;
    switch (a.quadrant) {
        case 0: v = CosDD(a.r); break;
        case 1: v = SinDD(a.r), v.hi = -v.hi, v.lo = -v.lo; break;
        case 2: v = CosDD(a.r), v.hi = -v.hi, v.lo = -v.lo; break;
        default: v = SinDD(a.r); break;
    }
    return v.hi + v.lo;
}

double Tan(double x) {
    if (IsNan(x) || std::fabs(x) == Inf()) return Nan();
    if (std::fabs(x) < 0x1p-27) return x;
    Reduced a = Reduce(x);
    DD s = SinDD(a.r), c = CosDD(a.r);
    // Odd quadrants: tan(r + pi/2) = -cos r / sin r.
    DD q = (a.quadrant & 1) ? Div(c, s) : Div(s, c);
    double v = q.hi + q.lo;
    return (a.quadrant & 1) ? -v : v;
}

double Acos(double x) {
    if (IsNan(x) || x > 1 || x < -1) return Nan();
    // acos x = atan2(sqrt(1 - x^2), x); 1 - x^2 as an exact double-double.
    DD x2 = TwoProd(x, x);
    DD w = TwoSum(1 - x2.hi, -x2.lo);  // 1 - x2.hi is exact (x2.hi <= 1)
    if (w.hi <= 0) return x > 0 ? 0.0 : kPiHi;
    double sh = std::sqrt(w.hi);
    DD sq = TwoProd(sh, sh);
    double sl = ((w.hi - sq.hi) - sq.lo + w.lo) / (2 * sh);
    DD root = FastTwoSum(sh, sl);
    if (x == 0) return kPio2Hi;
    DD r = AtanRatio(root, DD{std::fabs(x), 0});
    if (x < 0) r = Add(DD{kPiHi, kPiLo}, DD{-r.hi, -r.lo});
    return r.hi + r.lo;
}

double Atan2(double y, double x) { return Atan2Impl(y, x); }

double Exp(double x) {
    if (IsNan(x)) return x;
    if (x > 709.8) return Inf();
    if (x < -745.2) return 0.0;
    if (std::fabs(x) < 0x1p-54) return 1.0 + x;
    int k;
    DD r;
    ExpReduce(x, k, r);
    return ScaleOnePlus(k, ExpM1Core(r));
}

double Log2(double x) {
    if (IsNan(x) || x < 0) return Nan();
    if (x == 0) return -Inf();
    if (x == Inf()) return x;
    DD l = Log2DD(x);
    return l.hi + l.lo;
}

namespace {

// y is an integer, and if so whether it is odd.
bool IsInteger(double y) { return std::fabs(y) >= 0x1p52 || RoundToInt(y) == y; }
bool IsOddInteger(double y) {
    if (std::fabs(y) >= 0x1p53) return false;
    return IsInteger(y) && RoundToInt(y * 0.5) != y * 0.5;
}

}  // namespace

double Pow(double x, double y) {
    // The C standard's special cases.
    if (y == 0 || x == 1) return 1.0;
    if (IsNan(x) || IsNan(y)) return x + y;
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ay == Inf()) {
        if (ax == 1) return 1.0;
        return (ax > 1) == (y > 0) ? Inf() : 0.0;
    }
    bool odd = IsOddInteger(y);
    if (x == 0) {
        double v = y > 0 ? 0.0 : Inf();
        return odd && std::signbit(x) ? -v : v;
    }
    if (ax == Inf()) {
        double v = y > 0 ? Inf() : 0.0;
        return odd && x < 0 ? -v : v;
    }
    if (x < 0 && !IsInteger(y)) return Nan();
    double sign = x < 0 && odd ? -1.0 : 1.0;
    // |y log2 |x|| > 2^64 * 2^-53 here: far beyond the range of doubles
    // (and y is even).
    if (ay > 0x1p64) return (ax > 1) == (y > 0) ? Inf() : 0.0;
    // 2^(y log2 |x|) with y log2 |x| as a double-double.
    DD l = Log2DD(ax);
    DD w = Mul(l, y);
    if (w.hi > 1024.5) return sign * Inf();
    if (w.hi < -1080) return sign * 0.0;
    double k = RoundToInt(w.hi);
    DD f = FastTwoSum(w.hi - k, w.lo);  // w.hi - k is exact
    DD r = Mul(f, DD{kLn2Hi, kLn2Lo});
    return sign * ScaleOnePlus((int)k, ExpM1Core(r));
}

double Tanh(double x) {
    if (IsNan(x)) return x;
    double ax = std::fabs(x);
    if (ax < 0x1p-28) return x;
    double v;
    if (ax > 22) {
        v = 1.0;
    } else if (ax <= 0.1733) {
        // tanh x = t / (t + 2), t = e^(2x) - 1 (2x needs no reduction)
        DD t = ExpM1Core(DD{2 * ax, 0});
        DD q = Div(t, Add(t, DD{2, 0}));
        v = q.hi + q.lo;
    } else {
        // tanh x = 1 - 2 / (e^(2x) + 1)
        int k;
        DD r;
        ExpReduce(2 * ax, k, r);
        DD t = ExpM1Core(r);  // e^(2x) = 2^k (1 + t)
        DD e2 = Add(DD{1, 0}, t);
        e2 = {Scale(e2.hi, k), Scale(e2.lo, k)};
        DD q = Div(DD{2, 0}, Add(e2, DD{1, 0}));
        DD one = Add(DD{1, 0}, DD{-q.hi, -q.lo});
        v = one.hi + one.lo;
    }
    return x < 0 ? -v : v;
}

// The float forms: the double result rounded once.
float Sin(float x) { return (float)Sin((double)x); }
float Cos(float x) { return (float)Cos((double)x); }
float Tan(float x) { return (float)Tan((double)x); }
float Acos(float x) { return (float)Acos((double)x); }
float Atan2(float y, float x) { return (float)Atan2((double)y, (double)x); }
float Exp(float x) { return (float)Exp((double)x); }
float Log2(float x) { return (float)Log2((double)x); }
float Pow(float x, float y) { return (float)Pow((double)x, (double)y); }
float Tanh(float x) { return (float)Tanh((double)x); }
