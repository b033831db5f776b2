// Prints base/fmath_coeffs.h: the polynomial coefficients and constants of
// the elementary functions in base/fmath.cpp, computed with MPFR.
//
// Each kernel is a polynomial in a reduced variable on a small interval. Its
// coefficients come from interpolating the kernel's function at the
// Chebyshev nodes of that interval (close to the best uniform fit), solved
// in 512-bit arithmetic and then rounded to double. For each one the program
// then measures, again in MPFR, the largest relative error of the whole
// approximation with the rounded coefficients over a dense grid, and prints
// it in the header beside the numbers.
//
// The constants are pi/2 in pieces for the argument reduction, 2/pi's bits
// for huge arguments, ln 2 in pieces, and a few double-double values.
//
// Build and run: bash scripts/fmath/generate.sh (writes base/fmath_coeffs.h).
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const mpfr_prec_t kPrec = 512;

struct Big {
    mpfr_t v;
    Big() { mpfr_init2(v, kPrec); mpfr_set_zero(v, 1); }
    Big(double d) { mpfr_init2(v, kPrec); mpfr_set_d(v, d, MPFR_RNDN); }
    Big(const Big& o) { mpfr_init2(v, kPrec); mpfr_set(v, o.v, MPFR_RNDN); }
    Big& operator=(const Big& o) { mpfr_set(v, o.v, MPFR_RNDN); return *this; }
    ~Big() { mpfr_clear(v); }
};

using Fn = std::function<void(mpfr_t out, const mpfr_t in)>;

// Solves a dense system a x = b by Gaussian elimination with pivoting.
std::vector<Big> Solve(std::vector<std::vector<Big>> a, std::vector<Big> b) {
    size_t n = b.size();
    Big t, u;
    for (size_t c = 0; c < n; c++) {
        size_t p = c;
        for (size_t r = c + 1; r < n; r++)
            if (mpfr_cmpabs(a[r][c].v, a[p][c].v) > 0) p = r;
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (size_t r = c + 1; r < n; r++) {
            mpfr_div(t.v, a[r][c].v, a[c][c].v, MPFR_RNDN);
            for (size_t k = c; k < n; k++) {
                mpfr_mul(u.v, t.v, a[c][k].v, MPFR_RNDN);
                mpfr_sub(a[r][k].v, a[r][k].v, u.v, MPFR_RNDN);
            }
            mpfr_mul(u.v, t.v, b[c].v, MPFR_RNDN);
            mpfr_sub(b[r].v, b[r].v, u.v, MPFR_RNDN);
        }
    }
    std::vector<Big> x(n);
    for (size_t i = n; i-- > 0;) {
        mpfr_set(t.v, b[i].v, MPFR_RNDN);
        for (size_t k = i + 1; k < n; k++) {
            mpfr_mul(u.v, a[i][k].v, x[k].v, MPFR_RNDN);
            mpfr_sub(t.v, t.v, u.v, MPFR_RNDN);
        }
        mpfr_div(x[i].v, t.v, a[i][i].v, MPFR_RNDN);
    }
    return x;
}

// Coefficients c0..c(n-1) of the polynomial through g at n Chebyshev nodes
// of [lo, hi], rounded to double.
std::vector<double> Fit(const Fn& g, double lo, double hi, int n) {
    std::vector<std::vector<Big>> a(n, std::vector<Big>(n));
    std::vector<Big> b(n);
    Big pi, node, p;
    mpfr_const_pi(pi.v, MPFR_RNDN);
    for (int i = 0; i < n; i++) {
        // node = (lo + hi) / 2 + (hi - lo) / 2 * cos((2i + 1) pi / 2n)
        mpfr_mul_ui(node.v, pi.v, 2 * i + 1, MPFR_RNDN);
        mpfr_div_ui(node.v, node.v, 2 * n, MPFR_RNDN);
        mpfr_cos(node.v, node.v, MPFR_RNDN);
        mpfr_mul_d(node.v, node.v, (hi - lo) / 2, MPFR_RNDN);
        mpfr_add_d(node.v, node.v, (lo + hi) / 2, MPFR_RNDN);
        mpfr_set_ui(p.v, 1, MPFR_RNDN);
        for (int k = 0; k < n; k++) {
            mpfr_set(a[i][k].v, p.v, MPFR_RNDN);
            mpfr_mul(p.v, p.v, node.v, MPFR_RNDN);
        }
        g(b[i].v, node.v);
    }
    std::vector<Big> c = Solve(a, b);
    std::vector<double> out;
    for (const Big& x : c) out.push_back(mpfr_get_d(x.v, MPFR_RNDN));
    return out;
}

// Largest relative error, in bits (log2), of approx against f over a dense
// grid of [lo, hi] (both evaluated in MPFR; approx uses the rounded
// coefficients exactly).
double MaxErrorBits(const Fn& f, const Fn& approx, double lo, double hi, int samples) {
    Big x, want, got, e;
    double worst = 0;
    for (int i = 0; i <= samples; i++) {
        double xd = lo + (hi - lo) * i / samples;
        if (xd == 0) continue;
        mpfr_set_d(x.v, xd, MPFR_RNDN);
        f(want.v, x.v);
        approx(got.v, x.v);
        mpfr_sub(e.v, got.v, want.v, MPFR_RNDN);
        mpfr_div(e.v, e.v, want.v, MPFR_RNDN);
        double r = std::fabs(mpfr_get_d(e.v, MPFR_RNDN));
        if (r > worst) worst = r;
    }
    return worst == 0 ? -999 : std::log2(worst);
}

// p(z) with the rounded coefficients, in MPFR.
void Horner(mpfr_t out, const std::vector<double>& c, const mpfr_t z) {
    mpfr_set_d(out, c.back(), MPFR_RNDN);
    for (size_t i = c.size() - 1; i-- > 0;) {
        mpfr_mul(out, out, z, MPFR_RNDN);
        mpfr_add_d(out, out, c[i], MPFR_RNDN);
    }
}

std::string Hex(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

void PrintArray(const char* name, const std::vector<double>& c, const char* comment) {
    std::printf("// %s\nstatic const double %s[%zu] = {\n", comment, name, c.size());
    for (double d : c) std::printf("    %s,  // %.17g\n", Hex(d).c_str(), d);
    std::printf("};\n\n");
}

// hi + lo of a number, each rounded to nearest.
void Split2(const mpfr_t x, double& hi, double& lo) {
    Big r;
    hi = mpfr_get_d(x, MPFR_RNDN);
    mpfr_sub_d(r.v, x, hi, MPFR_RNDN);
    lo = mpfr_get_d(r.v, MPFR_RNDN);
}

void PrintDD(const char* name, const mpfr_t x, const char* comment) {
    double hi, lo;
    Split2(x, hi, lo);
    std::printf("// %s\nstatic const double %sHi = %s, %sLo = %s;\n", comment, name, Hex(hi).c_str(), name,
                Hex(lo).c_str());
}

// x cut to its leading `bits` significant bits (toward zero).
double Leading(const mpfr_t x, int bits) {
    Big r;
    mpfr_set_prec(r.v, bits);
    mpfr_set(r.v, x, MPFR_RNDZ);
    return mpfr_get_d(r.v, MPFR_RNDN);
}

// The reduced-variable functions each kernel approximates. z = r * r.
void SinKernel(mpfr_t out, const mpfr_t z) {  // (sin r - r) / r^3
    Big r, s;
    mpfr_sqrt(r.v, z, MPFR_RNDN);
    mpfr_sin(s.v, r.v, MPFR_RNDN);
    mpfr_sub(s.v, s.v, r.v, MPFR_RNDN);
    mpfr_div(s.v, s.v, r.v, MPFR_RNDN);
    mpfr_div(out, s.v, z, MPFR_RNDN);
}
void CosKernel(mpfr_t out, const mpfr_t z) {  // (cos r - 1 + z / 2) / z^2
    Big r, s, h;
    mpfr_sqrt(r.v, z, MPFR_RNDN);
    mpfr_cos(s.v, r.v, MPFR_RNDN);
    mpfr_sub_ui(s.v, s.v, 1, MPFR_RNDN);
    mpfr_div_ui(h.v, z, 2, MPFR_RNDN);
    mpfr_add(s.v, s.v, h.v, MPFR_RNDN);
    mpfr_div(s.v, s.v, z, MPFR_RNDN);
    mpfr_div(out, s.v, z, MPFR_RNDN);
}
void ExpKernel(mpfr_t out, const mpfr_t r) {  // (e^r - 1 - r - r^2 / 2) / r^3
    Big s, h;
    mpfr_expm1(s.v, r, MPFR_RNDN);
    mpfr_sub(s.v, s.v, r, MPFR_RNDN);
    mpfr_sqr(h.v, r, MPFR_RNDN);
    mpfr_div_ui(h.v, h.v, 2, MPFR_RNDN);
    mpfr_sub(s.v, s.v, h.v, MPFR_RNDN);
    mpfr_div(s.v, s.v, r, MPFR_RNDN);
    mpfr_div(s.v, s.v, r, MPFR_RNDN);
    mpfr_div(out, s.v, r, MPFR_RNDN);
}
void AtanhKernel(mpfr_t out, const mpfr_t z) {  // (atanh s / s - 1 - z/3 - z^2/5) / z^3
    Big s, a, t;
    mpfr_sqrt(s.v, z, MPFR_RNDN);
    mpfr_atanh(a.v, s.v, MPFR_RNDN);
    mpfr_div(a.v, a.v, s.v, MPFR_RNDN);
    mpfr_sub_ui(a.v, a.v, 1, MPFR_RNDN);
    mpfr_div_ui(t.v, z, 3, MPFR_RNDN);
    mpfr_sub(a.v, a.v, t.v, MPFR_RNDN);
    mpfr_sqr(t.v, z, MPFR_RNDN);
    mpfr_div_ui(t.v, t.v, 5, MPFR_RNDN);
    mpfr_sub(a.v, a.v, t.v, MPFR_RNDN);
    mpfr_pow_ui(t.v, z, 3, MPFR_RNDN);
    mpfr_div(out, a.v, t.v, MPFR_RNDN);
}
void AtanKernel(mpfr_t out, const mpfr_t z) {  // (atan u - u) / u^3
    Big u, a;
    mpfr_sqrt(u.v, z, MPFR_RNDN);
    mpfr_atan(a.v, u.v, MPFR_RNDN);
    mpfr_sub(a.v, a.v, u.v, MPFR_RNDN);
    mpfr_div(a.v, a.v, u.v, MPFR_RNDN);
    mpfr_div(out, a.v, z, MPFR_RNDN);
}

// The largest reduced arguments each kernel meets (see base/fmath.cpp).
const double kTrigMax = 0.7854 + 0.0001;         // |r| <= pi/4 and a rounding's worth
const double kExpMax = 0.3466 + 0.0001;          // |r| <= ln2 / 2
const double kAtanhMax = 0.17158 + 0.00001;      // s = (m-1)/(m+1), m in [sqrt(1/2), sqrt(2)]
const double kAtanMax = 0.0625 + 0.00001;        // |u| <= 1/16

}  // namespace

int main() {
    std::printf(
        "// Generated by scripts/fmath/gen_coeffs.cpp (MPFR %s): do not edit.\n"
        "// Regenerate with: bash scripts/fmath/generate.sh\n"
        "// Each polynomial is the interpolant at Chebyshev nodes, rounded to\n"
        "// double; 'error' is the largest relative error of the whole kernel\n"
        "// with these rounded coefficients over its interval, as a power of two.\n"
        "#pragma once\n#include <cstdint>\n\n",
        mpfr_get_version());

    struct Kernel {
        const char* name;
        Fn g;
        double lo, hi;  // interval of the fitted variable
        int terms;
        const char* what;
        Fn whole;      // the function the kernel stands for, of the reduced argument
        Fn approx;     // the kernel's formula with the coefficients c
        double alo, ahi;  // interval of the reduced argument
    };
    std::vector<double> c;
    Fn sinF = [](mpfr_t o, const mpfr_t r) { mpfr_sin(o, r, MPFR_RNDN); };
    Fn sinA = [&c](mpfr_t o, const mpfr_t r) {
        Big z, p;
        mpfr_sqr(z.v, r, MPFR_RNDN);
        Horner(p.v, c, z.v);
        mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_mul(p.v, p.v, r, MPFR_RNDN);
        mpfr_add(o, p.v, r, MPFR_RNDN);
    };
    Fn cosF = [](mpfr_t o, const mpfr_t r) { mpfr_cos(o, r, MPFR_RNDN); };
    Fn cosA = [&c](mpfr_t o, const mpfr_t r) {
        Big z, p, h;
        mpfr_sqr(z.v, r, MPFR_RNDN);
        Horner(p.v, c, z.v);
        mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_div_ui(h.v, z.v, 2, MPFR_RNDN);
        mpfr_sub(p.v, p.v, h.v, MPFR_RNDN);
        mpfr_add_ui(o, p.v, 1, MPFR_RNDN);
    };
    Fn expF = [](mpfr_t o, const mpfr_t r) { mpfr_exp(o, r, MPFR_RNDN); };
    Fn expA = [&c](mpfr_t o, const mpfr_t r) {
        Big p, h;
        Horner(p.v, c, r);
        mpfr_mul(p.v, p.v, r, MPFR_RNDN);
        mpfr_mul(p.v, p.v, r, MPFR_RNDN);
        mpfr_mul(p.v, p.v, r, MPFR_RNDN);
        mpfr_sqr(h.v, r, MPFR_RNDN);
        mpfr_div_ui(h.v, h.v, 2, MPFR_RNDN);
        mpfr_add(p.v, p.v, h.v, MPFR_RNDN);
        mpfr_add(p.v, p.v, r, MPFR_RNDN);
        mpfr_add_ui(o, p.v, 1, MPFR_RNDN);
    };
    Fn atanhF = [](mpfr_t o, const mpfr_t s) { mpfr_atanh(o, s, MPFR_RNDN); };
    Fn atanhA = [&c](mpfr_t o, const mpfr_t s) {
        Big z, p, t;
        mpfr_sqr(z.v, s, MPFR_RNDN);
        Horner(p.v, c, z.v);  // s (1 + z/3 + z^2/5 + z^3 p)
        mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_mul(p.v, p.v, z.v, MPFR_RNDN);
        mpfr_sqr(t.v, z.v, MPFR_RNDN);
        mpfr_div_ui(t.v, t.v, 5, MPFR_RNDN);
        mpfr_add(p.v, p.v, t.v, MPFR_RNDN);
        mpfr_div_ui(t.v, z.v, 3, MPFR_RNDN);
        mpfr_add(p.v, p.v, t.v, MPFR_RNDN);
        mpfr_add_ui(p.v, p.v, 1, MPFR_RNDN);
        mpfr_mul(o, p.v, s, MPFR_RNDN);
    };
    Fn atanF = [](mpfr_t o, const mpfr_t u) { mpfr_atan(o, u, MPFR_RNDN); };
    Fn atanA = sinA;  // the same shape: u + u^3 p(u^2)

    std::vector<Kernel> kernels = {
        {"kSinPoly", SinKernel, 0, kTrigMax * kTrigMax, 7, "sin r = r + r^3 p(r^2), |r| <= pi/4", sinF, sinA,
         -kTrigMax, kTrigMax},
        {"kCosPoly", CosKernel, 0, kTrigMax * kTrigMax, 7,
         "cos r = 1 - r^2/2 + r^4 p(r^2), |r| <= pi/4", cosF, cosA, -kTrigMax, kTrigMax},
        {"kExpPoly", ExpKernel, -kExpMax, kExpMax, 10, "e^r = 1 + r + r^2/2 + r^3 p(r), |r| <= ln2/2", expF,
         expA, -kExpMax, kExpMax},
        {"kAtanhPoly", AtanhKernel, 0, kAtanhMax * kAtanhMax, 8,
         "atanh s = s (1 + s^2/3 + s^4/5 + s^6 p(s^2)), |s| <= 0.1716", atanhF, atanhA, -kAtanhMax, kAtanhMax},
        {"kAtanPoly", AtanKernel, 0, kAtanMax * kAtanMax, 7, "atan u = u + u^3 p(u^2), |u| <= 1/16", atanF, atanA,
         -kAtanMax, kAtanMax},
    };
    for (const Kernel& k : kernels) {
        c = Fit(k.g, k.lo, k.hi, k.terms);
        double bits = MaxErrorBits(k.whole, k.approx, k.alo, k.ahi, 20000);
        char comment[256];
        std::snprintf(comment, sizeof comment, "%s; error 2^%.1f", k.what, bits);
        PrintArray(k.name, c, comment);
        std::fprintf(stderr, "%-11s %2d terms  error 2^%.1f\n", k.name, k.terms, bits);
    }

    Big pi, x, t;
    mpfr_const_pi(pi.v, MPFR_RNDN);

    // pi/2 in three pieces for reduction by k <= 2^20: the first two have 33
    // significant bits, so k times them is exact.
    Big pio2;
    mpfr_div_ui(pio2.v, pi.v, 2, MPFR_RNDN);
    double p1 = Leading(pio2.v, 33);
    mpfr_sub_d(x.v, pio2.v, p1, MPFR_RNDN);
    double p2 = Leading(x.v, 33);
    mpfr_sub_d(x.v, x.v, p2, MPFR_RNDN);
    double p3 = mpfr_get_d(x.v, MPFR_RNDN);
    std::printf("// pi/2 = kPio2A + kPio2B + kPio2C (33, 33 and 53 significant bits)\n"
                "static const double kPio2A = %s, kPio2B = %s, kPio2C = %s;\n",
                Hex(p1).c_str(), Hex(p2).c_str(), Hex(p3).c_str());
    PrintDD("kPio2", pio2.v, "pi/2 as a double-double");
    PrintDD("kPi", pi.v, "pi as a double-double");
    mpfr_ui_div(x.v, 2, pi.v, MPFR_RNDN);
    std::printf("// 2/pi rounded\nstatic const double kTwoOverPi = %s;\n", Hex(mpfr_get_d(x.v, MPFR_RNDN)).c_str());

    // ln 2 in two pieces for reduction by k <= 2^11: the first has 42 bits.
    Big ln2;
    mpfr_const_log2(ln2.v, MPFR_RNDN);
    double l1 = Leading(ln2.v, 42);
    mpfr_sub_d(x.v, ln2.v, l1, MPFR_RNDN);
    std::printf("// ln 2 = kLn2A + kLn2B (42 and 53 significant bits)\n"
                "static const double kLn2A = %s, kLn2B = %s;\n",
                Hex(l1).c_str(), Hex(mpfr_get_d(x.v, MPFR_RNDN)).c_str());
    PrintDD("kLn2", ln2.v, "ln 2 as a double-double");
    mpfr_ui_div(x.v, 1, ln2.v, MPFR_RNDN);
    std::printf("// 1/ln 2 rounded\nstatic const double kInvLn2 = %s;\n", Hex(mpfr_get_d(x.v, MPFR_RNDN)).c_str());
    mpfr_ui_div(x.v, 2, ln2.v, MPFR_RNDN);
    PrintDD("kTwoOverLn2", x.v, "2/ln 2 as a double-double");
    mpfr_set_ui(x.v, 1, MPFR_RNDN);
    mpfr_div_ui(x.v, x.v, 3, MPFR_RNDN);
    PrintDD("kThird", x.v, "1/3 as a double-double");
    mpfr_set_ui(x.v, 1, MPFR_RNDN);
    mpfr_div_ui(x.v, x.v, 5, MPFR_RNDN);
    PrintDD("kFifth", x.v, "1/5 as a double-double");

    // atan(j/8), j = 0..8, as double-doubles.
    std::printf("\n// atan(j/8) for j = 0..8: {hi, lo}\nstatic const double kAtanEighths[9][2] = {\n");
    for (int j = 0; j <= 8; j++) {
        mpfr_set_ui(x.v, j, MPFR_RNDN);
        mpfr_div_ui(x.v, x.v, 8, MPFR_RNDN);
        mpfr_atan(x.v, x.v, MPFR_RNDN);
        double hi, lo;
        Split2(x.v, hi, lo);
        std::printf("    {%s, %s},\n", Hex(hi).c_str(), Hex(lo).c_str());
    }
    std::printf("};\n\n");

    // 2/pi's first 48 * 32 bits after the binary point, for reducing huge
    // arguments exactly (the largest double needs about 1024 + 200 of them).
    const int words = 48;
    mpfr_t big;
    mpfr_init2(big, words * 32 + 64);
    mpfr_const_pi(big, MPFR_RNDN);
    mpfr_ui_div(big, 2, big, MPFR_RNDN);
    mpfr_mul_2ui(big, big, words * 32, MPFR_RNDN);
    mpz_t z;
    mpz_init(z);
    mpfr_get_z(z, big, MPFR_RNDZ);
    std::vector<unsigned long> w(words);
    for (int i = words - 1; i >= 0; i--) {
        w[i] = mpz_get_ui(z) & 0xFFFFFFFFul;
        mpz_tdiv_q_2exp(z, z, 32);
    }
    std::printf("// 2/pi = 0.kTwoOverPiBits[0] kTwoOverPiBits[1] ... in base 2^32\n"
                "static const uint32_t kTwoOverPiBits[%d] = {", words);
    for (int i = 0; i < words; i++) std::printf("%s0x%08lx,", i % 6 ? " " : "\n    ", w[i]);
    std::printf("\n};\n");
    mpz_clear(z);
    mpfr_clear(big);
    return 0;
}
