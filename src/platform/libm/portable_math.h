#pragma once
// The float functions of the C library that the game and its physics compute with: sine, cosine
// and tangent, their inverses, the exponential, the logarithm and the power. The game carries its
// own, built from this source into the desktop and the browser build alike, so that the same
// drive gives the same floats in every bit on both: the desktop's and the browser's C libraries
// differ in the last bit of many results, and a physics run amplifies such a bit into another
// drive.
//
// Each function works in double precision and rounds its result to float once. Only IEEE
// addition, subtraction, multiplication, division, square root and conversions are used, which
// x86-64 (SSE2) and WebAssembly both compute exactly as IEEE 754 says (the build turns off fused
// multiply-add contraction). Errors are within about half a unit in the last place of the float
// result (the tests sweep them against double precision), and the special values (zeros,
// infinities, NaN, the domain edges) are those of C99's Annex F. errno is not set.
//
// The program uses them in place of the platform's through the C library's own names
// (src/platform/libm_symbols), so that Bullet's calls reach them too.
namespace sg::libm {

float sinf(float x);
float cosf(float x);
// Both at once, each exactly as sinf and cosf give it.
void sincosf(float x, float* s, float* c);
float tanf(float x);
float asinf(float x);
float acosf(float x);
float atanf(float x);
float atan2f(float y, float x);
float expf(float x);
float logf(float x);
float powf(float x, float y);

}  // namespace sg::libm
