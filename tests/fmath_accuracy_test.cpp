// The elementary functions of base/fmath.h against MPFR's correctly rounded
// values: dense samples over the argument ranges the show and the content
// tool use (and wider), plus the special values. Each case prints its
// largest error in ulps of the result's type, and must stay within 1 ulp.
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/fmath.h"

namespace {

// One ulp of the correctly rounded value `exact` in type T (the spacing of
// T's numbers at exact's magnitude; subnormal spacing below the normals).
template <typename T>
double UlpOf(const mpfr_t exact) {
    const int digits = std::numeric_limits<T>::digits;
    const int minExp = std::numeric_limits<T>::min_exponent - 1;  // of the smallest normal
    if (mpfr_zero_p(exact)) return std::ldexp(1.0, minExp - digits + 1);
    long e = mpfr_get_exp(exact) - 1;  // exact = m * 2^e, 1 <= m < 2
    if (e < minExp) e = minExp;
    return std::ldexp(1.0, (int)e - digits + 1);
}

// |got - exact| in ulps of T.
template <typename T>
double UlpError(T got, const mpfr_t exact) {
    mpfr_t d;
    mpfr_init2(d, 256);
    mpfr_set_d(d, (double)got, MPFR_RNDN);
    mpfr_sub(d, d, exact, MPFR_RNDN);
    double err = std::fabs(mpfr_get_d(d, MPFR_RNDN)) / UlpOf<T>(exact);
    mpfr_clear(d);
    return err;
}

using Exact1 = int (*)(mpfr_t, const mpfr_t, mpfr_rnd_t);
using Exact2 = int (*)(mpfr_t, const mpfr_t, const mpfr_t, mpfr_rnd_t);

int ExactLog2(mpfr_t o, const mpfr_t x, mpfr_rnd_t r) { return mpfr_log2(o, x, r); }

// The largest error over the inputs, and where.
struct Worst {
    double ulps = 0;
    std::string where;
};

template <typename T>
void Track(Worst& w, double err, T a, T b = 0) {
    if (err > w.ulps || std::isnan(err)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%a, %a)", (double)a, (double)b);
        w.ulps = std::isnan(err) ? 1e9 : err;
        w.where = buf;
    }
}

template <typename T>
Worst Measure1(T (*f)(T), Exact1 exact, const std::vector<T>& xs) {
    Worst w;
    mpfr_t x, y;
    mpfr_init2(x, 64);
    mpfr_init2(y, 128);
    for (T a : xs) {
        mpfr_set_d(x, (double)a, MPFR_RNDN);
        exact(y, x, MPFR_RNDN);
        Track(w, UlpError<T>(f(a), y), a);
    }
    mpfr_clear(x);
    mpfr_clear(y);
    return w;
}

template <typename T>
Worst Measure2(T (*f)(T, T), Exact2 exact, const std::vector<std::pair<T, T>>& xs) {
    Worst w;
    mpfr_t x, y, z;
    mpfr_init2(x, 64);
    mpfr_init2(y, 64);
    mpfr_init2(z, 128);
    for (auto [a, b] : xs) {
        mpfr_set_d(x, (double)a, MPFR_RNDN);
        mpfr_set_d(y, (double)b, MPFR_RNDN);
        exact(z, x, y, MPFR_RNDN);
        // Beyond T's range and NaN: the special-value test.
        if (!mpfr_number_p(z) || mpfr_zero_p(z)) continue;
        if (std::fabs(mpfr_get_d(z, MPFR_RNDN)) > (double)std::numeric_limits<T>::max()) continue;
        Track(w, UlpError<T>(f(a, b), z), a, b);
    }
    mpfr_clear(x);
    mpfr_clear(y);
    mpfr_clear(z);
    return w;
}

// n points spread over [lo, hi]: an even grid plus random ones.
template <typename T>
std::vector<T> Dense(double lo, double hi, int n, unsigned seed) {
    std::vector<T> v;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    for (int i = 0; i < n / 2; i++) v.push_back((T)(lo + (hi - lo) * i / (n / 2 - 1)));
    for (int i = n / 2; i < n; i++) v.push_back((T)u(rng));
    return v;
}

// Magnitudes spread evenly over the exponents of [lo, hi] (both > 0), both signs.
template <typename T>
std::vector<T> LogSpread(double lo, double hi, int n, unsigned seed, bool negatives = true) {
    std::vector<T> v;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(std::log2(lo), std::log2(hi));
    for (int i = 0; i < n; i++) {
        T x = (T)std::exp2(u(rng));
        v.push_back(negatives && (i & 1) ? -x : x);
    }
    return v;
}

template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const int kN = 60000;

struct Case1 {
    const char* name;
    double (*fd)(double);
    float (*ff)(float);
    Exact1 exact;
    std::vector<double> d;  // inputs for the double form
    std::vector<float> f;   // and the float form
};

std::vector<Case1> Cases1() {
    // The arguments met in the show (the whole show at 30 fps) and the
    // content tool, measured by recording each call: Sin, Cos in double
    // -22 to 68527 (the instruments' phases), in float -22 to 90; Acos -1 to
    // 1; Atan2 both arguments -128 to 256 (the tunnels' hit points, the clip
    // angles); Exp -46803 to 1.8 (most below -745 give 0); Log2 2.6 to 12.5;
    // Pow x -16 to 16, y -1.7 to 40; Tanh -1.6 to 2.0; Tan unused. Dense
    // samples cover the bulk of those, spread exponents everything else.
    return {
        {"Sin", Sin, Sin, mpfr_sin, Join(Join(Dense<double>(-300, 300, kN, 1), Dense<double>(-70000, 70000, kN / 4, 61)),
              LogSpread<double>(1e-300, 1e300, kN / 4, 2)),
         Join(Dense<float>(-300, 300, kN, 3), LogSpread<float>(1e-38, 1e38, kN / 4, 4))},
        {"Cos", Cos, Cos, mpfr_cos, Join(Join(Dense<double>(-300, 300, kN, 5), Dense<double>(-70000, 70000, kN / 4, 62)),
              LogSpread<double>(1e-300, 1e300, kN / 4, 6)),
         Join(Dense<float>(-300, 300, kN, 7), LogSpread<float>(1e-38, 1e38, kN / 4, 8))},
        {"Tan", Tan, Tan, mpfr_tan, Join(Dense<double>(-20, 20, kN, 9), LogSpread<double>(1e-300, 1e300, kN / 4, 10)),
         Join(Dense<float>(-20, 20, kN, 11), LogSpread<float>(1e-38, 1e38, kN / 4, 12))},
        {"Acos", Acos, Acos, mpfr_acos, Join(Dense<double>(-1, 1, kN, 13), LogSpread<double>(1e-300, 1, kN / 4, 14)),
         Join(Dense<float>(-1, 1, kN, 15), LogSpread<float>(1e-38, 1, kN / 4, 16))},
        {"Exp", Exp, Exp, mpfr_exp, Join(Dense<double>(-60, 10, kN, 17), Dense<double>(-745, 709.7, kN / 4, 18)),
         Join(Dense<float>(-60, 10, kN, 19), Dense<float>(-103, 88.7f, kN / 4, 20))},
        {"Log2", Log2, Log2, ExactLog2, Join(Dense<double>(0.5, 100, kN, 21), LogSpread<double>(4e-324, 1e308, kN / 4, 22, false)),
         Join(Dense<float>(0.5, 100, kN, 23), LogSpread<float>(1e-45, 3e38, kN / 4, 24, false))},
        {"Tanh", Tanh, Tanh, mpfr_tanh, Join(Dense<double>(-8, 8, kN, 25), LogSpread<double>(1e-300, 40, kN / 4, 26)),
         Join(Dense<float>(-8, 8, kN, 27), LogSpread<float>(1e-38, 40, kN / 4, 28))},
    };
}

TEST(FMath, OneArgumentFunctionsWithinOneUlpOfMpfr) {
    for (const Case1& c : Cases1()) {
        Worst d = Measure1<double>(c.fd, c.exact, c.d);
        Worst f = Measure1<float>(c.ff, c.exact, c.f);
        std::printf("%-5s double %.3f ulp at %s, float %.3f ulp at %s\n", c.name, d.ulps, d.where.c_str(),
                    f.ulps, f.where.c_str());
        EXPECT_LE(d.ulps, 1.0) << c.name << " double at " << d.where;
        EXPECT_LE(f.ulps, 1.0) << c.name << " float at " << f.where;
    }
}

template <typename T>
std::vector<std::pair<T, T>> Pairs(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<std::pair<T, T>> v;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) v.push_back({a[i], b[i]});
    return v;
}

template <typename T>
std::vector<std::pair<T, T>> Shuffled(std::vector<T> a, std::vector<T> b, unsigned seed) {
    std::mt19937 rng(seed);
    std::shuffle(b.begin(), b.end(), rng);
    return Pairs(a, b);
}

TEST(FMath, Atan2AndPowWithinOneUlpOfMpfr) {
    struct Case2 {
        const char* name;
        double (*fd)(double, double);
        float (*ff)(float, float);
        Exact2 exact;
        std::vector<std::pair<double, double>> d;
        std::vector<std::pair<float, float>> f;
    };
    std::vector<Case2> cases = {
        {"Atan2", Atan2, Atan2, mpfr_atan2,
         Join(Shuffled(Dense<double>(-400, 400, kN, 31), Dense<double>(-400, 400, kN, 32), 1),
              Shuffled(LogSpread<double>(1e-300, 1e300, kN / 4, 33), LogSpread<double>(1e-300, 1e300, kN / 4, 34), 2)),
         Join(Shuffled(Dense<float>(-400, 400, kN, 35), Dense<float>(-400, 400, kN, 36), 3),
              Shuffled(LogSpread<float>(1e-38, 1e38, kN / 4, 37), LogSpread<float>(1e-38, 1e38, kN / 4, 38), 4))},
        {"Pow", Pow, Pow, mpfr_pow,
         Join(Join(Shuffled(Dense<double>(0, 1, kN / 2, 41), Dense<double>(0.3, 45, kN / 2, 42), 5),
                   Shuffled(Dense<double>(0, 12, kN / 2, 43), Dense<double>(-6, 6, kN / 2, 44), 6)),
              Shuffled(LogSpread<double>(1e-300, 1e300, kN / 4, 45, false), LogSpread<double>(1e-3, 1e3, kN / 4, 46), 7)),
         Join(Join(Shuffled(Dense<float>(0, 1, kN / 2, 47), Dense<float>(0.3f, 45, kN / 2, 48), 8),
                   Shuffled(Dense<float>(0, 12, kN / 2, 49), Dense<float>(-6, 6, kN / 2, 50), 9)),
              Shuffled(LogSpread<float>(1e-38, 1e38, kN / 4, 51, false), LogSpread<float>(1e-2, 1e2, kN / 4, 52), 10))},
    };
    // Pow's integer powers of negative numbers, and powers of ten.
    for (int i = -40; i <= 40; i++) {
        cases[1].d.push_back({-1.7, (double)i});
        cases[1].d.push_back({10.0, -1.7 * i / 7});
        cases[1].f.push_back({-1.7f, (float)i});
    }
    for (const Case2& c : cases) {
        Worst d = Measure2<double>(c.fd, c.exact, c.d);
        Worst f = Measure2<float>(c.ff, c.exact, c.f);
        std::printf("%-5s double %.3f ulp at %s, float %.3f ulp at %s\n", c.name, d.ulps, d.where.c_str(),
                    f.ulps, f.where.c_str());
        EXPECT_LE(d.ulps, 1.0) << c.name << " double at " << d.where;
        EXPECT_LE(f.ulps, 1.0) << c.name << " float at " << f.where;
    }
}

// Arguments next to multiples of pi/2, where the reduction has to carry
// many more bits than a double: the doubles nearest to k pi/2 for many k,
// and the notorious 6381956970095103 * 2^797.
TEST(FMath, SinCosNearMultiplesOfHalfPi) {
    std::vector<double> xs = {0x1.6ac5b262ca1ffp+849, 0x1.8000000000000p+2, 1e22, 0x1.921fb54442d18p+0,
                              0x1.921fb54442d18p+1, 0x1.2d97c7f3321d2p+2, 0x1.921fb54442d18p+2};
    mpfr_t pio2, x;
    mpfr_init2(pio2, 256);
    mpfr_init2(x, 53);
    mpfr_const_pi(pio2, MPFR_RNDN);
    mpfr_div_ui(pio2, pio2, 2, MPFR_RNDN);
    for (long k = 1; k < 200000; k += 7) {
        mpfr_mul_si(x, pio2, k, MPFR_RNDN);
        xs.push_back(mpfr_get_d(x, MPFR_RNDN));
        xs.push_back(std::nextafter(mpfr_get_d(x, MPFR_RNDN), 0.0));
    }
    mpfr_clear(pio2);
    mpfr_clear(x);
    Worst s = Measure1<double>(Sin, mpfr_sin, xs), c = Measure1<double>(Cos, mpfr_cos, xs);
    Worst t = Measure1<double>(Tan, mpfr_tan, xs);
    std::printf("near k pi/2: Sin %.3f ulp at %s, Cos %.3f ulp at %s, Tan %.3f ulp at %s\n", s.ulps,
                s.where.c_str(), c.ulps, c.where.c_str(), t.ulps, t.where.c_str());
    EXPECT_LE(s.ulps, 1.0) << s.where;
    EXPECT_LE(c.ulps, 1.0) << c.where;
    EXPECT_LE(t.ulps, 1.0) << t.where;
}

// Bit patterns compared, so that NaN equals NaN and -0 differs from +0.
bool Same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

TEST(FMath, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double pi = 0x1.921fb54442d18p+1, pio2 = 0x1.921fb54442d18p+0;
    struct Case {
        const char* what;
        double got, want;
    } cases[] = {
        {"Sin(0)", Sin(0.0), 0.0},          {"Sin(-0)", Sin(-0.0), -0.0},
        {"Sin(inf)", Sin(inf), nan},        {"Sin(nan)", Sin(nan), nan},
        {"Cos(0)", Cos(0.0), 1.0},          {"Cos(-inf)", Cos(-inf), nan},
        {"Tan(-0)", Tan(-0.0), -0.0},       {"Tan(inf)", Tan(inf), nan},
        {"Acos(1)", Acos(1.0), 0.0},        {"Acos(-1)", Acos(-1.0), pi},
        {"Acos(0)", Acos(0.0), pio2},       {"Acos(1.5)", Acos(1.5), nan},
        {"Acos(nan)", Acos(nan), nan},      {"Atan2(0,0)", Atan2(0.0, 0.0), 0.0},
        {"Atan2(-0,0)", Atan2(-0.0, 0.0), -0.0}, {"Atan2(0,-0)", Atan2(0.0, -0.0), pi},
        {"Atan2(-0,-1)", Atan2(-0.0, -1.0), -pi}, {"Atan2(1,0)", Atan2(1.0, 0.0), pio2},
        {"Atan2(-1,0)", Atan2(-1.0, 0.0), -pio2}, {"Atan2(inf,inf)", Atan2(inf, inf), pio2 / 2},
        {"Atan2(1,-inf)", Atan2(1.0, -inf), pi}, {"Atan2(nan,1)", Atan2(nan, 1.0), nan},
        {"Exp(0)", Exp(0.0), 1.0},          {"Exp(-inf)", Exp(-inf), 0.0},
        {"Exp(inf)", Exp(inf), inf},        {"Exp(1000)", Exp(1000.0), inf},
        {"Exp(-1000)", Exp(-1000.0), 0.0},  {"Exp(nan)", Exp(nan), nan},
        {"Log2(1)", Log2(1.0), 0.0},        {"Log2(0)", Log2(0.0), -inf},
        {"Log2(-1)", Log2(-1.0), nan},      {"Log2(inf)", Log2(inf), inf},
        {"Log2(2^-1074)", Log2(0x1p-1074), -1074.0}, {"Log2(2^1023)", Log2(0x1p1023), 1023.0},
        {"Pow(x,0)", Pow(nan, 0.0), 1.0},   {"Pow(1,nan)", Pow(1.0, nan), 1.0},
        {"Pow(-2,3)", Pow(-2.0, 3.0), -8.0}, {"Pow(-2,0.5)", Pow(-2.0, 0.5), nan},
        {"Pow(0,-1)", Pow(0.0, -1.0), inf}, {"Pow(-0,-1)", Pow(-0.0, -1.0), -inf},
        {"Pow(-0,3)", Pow(-0.0, 3.0), -0.0}, {"Pow(2,inf)", Pow(2.0, inf), inf},
        {"Pow(0.5,inf)", Pow(0.5, inf), 0.0}, {"Pow(-1,inf)", Pow(-1.0, inf), 1.0},
        {"Pow(-inf,3)", Pow(-inf, 3.0), -inf}, {"Pow(2,1e300)", Pow(2.0, 1e300), inf},
        {"Pow(2,1024)", Pow(2.0, 1024.0), inf}, {"Pow(2,-1074)", Pow(2.0, -1074.0), 0x1p-1074},
        {"Pow(10,2)", Pow(10.0, 2.0), 100.0}, {"Pow(4,0.5)", Pow(4.0, 0.5), 2.0},
        {"Tanh(0)", Tanh(0.0), 0.0},        {"Tanh(-0)", Tanh(-0.0), -0.0},
        {"Tanh(inf)", Tanh(inf), 1.0},      {"Tanh(-inf)", Tanh(-inf), -1.0},
        {"Tanh(nan)", Tanh(nan), nan},
    };
    for (const Case& c : cases) EXPECT_TRUE(Same(c.got, c.want)) << c.what << " = " << c.got;
    // The float forms keep the same rules.
    EXPECT_TRUE(Same(Sin(-0.0f), -0.0));
    EXPECT_TRUE(Same(Exp(100.0f), inf));
    EXPECT_TRUE(Same(Log2(0.0f), -inf));
    EXPECT_TRUE(Same(Pow(-2.0f, 0.5f), nan));
    EXPECT_TRUE(Same(Atan2(0.0f, -1.0f), (float)pi));
}

}  // namespace
