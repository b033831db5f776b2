#include "base/fmath.h"

#if VORMARK_HAVE_SLEEF
#include <sleef.h>

// cinz: compiled without FMA, not inlined; purec: plain C, the same code on
// every processor; u10: error below 1.0 ulp.
double Sin(double x) { return Sleef_cinz_sind1_u10purec(x); }
float Sin(float x) { return Sleef_cinz_sinf1_u10purec(x); }
double Cos(double x) { return Sleef_cinz_cosd1_u10purec(x); }
float Cos(float x) { return Sleef_cinz_cosf1_u10purec(x); }
double Tan(double x) { return Sleef_cinz_tand1_u10purec(x); }
float Tan(float x) { return Sleef_cinz_tanf1_u10purec(x); }
double Acos(double x) { return Sleef_cinz_acosd1_u10purec(x); }
float Acos(float x) { return Sleef_cinz_acosf1_u10purec(x); }
double Atan2(double y, double x) { return Sleef_cinz_atan2d1_u10purec(y, x); }
float Atan2(float y, float x) { return Sleef_cinz_atan2f1_u10purec(y, x); }
double Exp(double x) { return Sleef_cinz_expd1_u10purec(x); }
float Exp(float x) { return Sleef_cinz_expf1_u10purec(x); }
double Log2(double x) { return Sleef_cinz_log2d1_u10purec(x); }
float Log2(float x) { return Sleef_cinz_log2f1_u10purec(x); }
double Pow(double x, double y) { return Sleef_cinz_powd1_u10purec(x, y); }
float Pow(float x, float y) { return Sleef_cinz_powf1_u10purec(x, y); }
double Tanh(double x) { return Sleef_cinz_tanhd1_u10purec(x); }
float Tanh(float x) { return Sleef_cinz_tanhf1_u10purec(x); }

#else
// A target SLEEF is not built for (today the Windows build: its libraries
// come from Debian's source packages, and this one's is not to be had). The
// C library's functions stand in, so the program runs, but its last bits may
// differ from the other machines'; the configure step says so, and the
// Windows tests compare its frames with the Linux build's.
#include <cmath>

double Sin(double x) { return std::sin(x); }
float Sin(float x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
float Cos(float x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
float Tan(float x) { return std::tan(x); }
double Acos(double x) { return std::acos(x); }
float Acos(float x) { return std::acos(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
float Atan2(float y, float x) { return std::atan2(y, x); }
double Exp(double x) { return std::exp(x); }
float Exp(float x) { return std::exp(x); }
double Log2(double x) { return std::log2(x); }
float Log2(float x) { return std::log2(x); }
double Pow(double x, double y) { return std::pow(x, y); }
float Pow(float x, float y) { return std::pow(x, y); }
double Tanh(double x) { return std::tanh(x); }
float Tanh(float x) { return std::tanh(x); }
#endif
