// Prints the clip volume's plane normals as the renderer must compute them,
// each correctly rounded with MPFR, for tests/render3d_state_test.cpp:
//   a = float(double(atan2(half, 256)) - 0.0001), then float cos a, sin a
// for the virtual frame's half width 159 and half height 119.
// Build and run: g++ scripts/fmath/clip_planes.cpp -lmpfr -lgmp && ./a.out
#include <mpfr.h>

#include <cstdio>
#include <initializer_list>

int main() {
    for (int half : {159, 119}) {
        mpfr_t y, x, r;
        mpfr_inits2(256, y, x, r, (mpfr_ptr)0);
        mpfr_set_ui(y, half, MPFR_RNDN);
        mpfr_set_ui(x, 256, MPFR_RNDN);
        mpfr_atan2(r, y, x, MPFR_RNDN);
        double angle = mpfr_get_d(r, MPFR_RNDN) - 0.0001;  // in double, as the renderer does
        float a = (float)angle;
        mpfr_set_flt(x, a, MPFR_RNDN);
        mpfr_cos(r, x, MPFR_RNDN);
        float c = mpfr_get_flt(r, MPFR_RNDN);
        mpfr_sin(r, x, MPFR_RNDN);
        float s = mpfr_get_flt(r, MPFR_RNDN);
        std::printf("half %d: angle %a, cos %a (%.9g), sin %a (%.9g)\n", half, a, c, c, s, s);
        mpfr_clears(y, x, r, (mpfr_ptr)0);
    }
    return 0;
}
