// Elementary functions that give the same bits on every processor and
// system. The C library's sin, cos, atan2, pow, exp ... differ in their last
// bits between processors (x86-64 glibc takes another path where the CPU has
// FMA; MinGW's run on the x87 unit), between systems (glibc, MinGW,
// WebAssembly) and between a call and the compiler's constant folding; so
// every value that reaches a pixel, a sample, a time or a mesh is computed
// with these instead.
//
// They are our own (base/fmath.cpp): plain IEEE-754 double arithmetic, no
// fused multiply-add, no library call, within 1 ulp of the correctly rounded
// result. Each has a float and a double overload, picked as std::sin's would
// be, so a formula keeps its precision: float stays float (computed in
// double and rounded once), double stays double. An int argument does not
// compile: say which. Square roots need no wrapper: IEEE rounds std::sqrt
// correctly everywhere.
#pragma once

double Sin(double x);
float Sin(float x);
double Cos(double x);
float Cos(float x);
double Tan(double x);
float Tan(float x);
double Acos(double x);
float Acos(float x);
// atan2(y, x): the angle of (x, y) in -pi..pi.
double Atan2(double y, double x);
float Atan2(float y, float x);
double Exp(double x);
float Exp(float x);
double Log2(double x);
float Log2(float x);
double Pow(double x, double y);
float Pow(float x, float y);
double Tanh(double x);
float Tanh(float x);
