#pragma once
// The game's sines, cosines, arc tangents, exponentials and powers: each calls the C library's
// function of that name, which the program defines itself (src/platform/libm_symbols) so that the
// desktop and the browser build compute it alike, bit for bit. Call these rather than std::sin
// and the like: a standard library may reach a compiler built-in from its std:: forms, which the
// compiler can evaluate while compiling, past the program's own definition.
#include <cmath>

namespace sg {

inline float sin(float x) { return ::sinf(x); }
inline float cos(float x) { return ::cosf(x); }
// Both of one angle, for the price of one reduction: each bit for bit as sin and cos give it.
inline void sincos(float x, float& s, float& c) { ::sincosf(x, &s, &c); }
inline float tan(float x) { return ::tanf(x); }
inline float asin(float x) { return ::asinf(x); }
inline float acos(float x) { return ::acosf(x); }
inline float atan(float x) { return ::atanf(x); }
inline float atan2(float y, float x) { return ::atan2f(y, x); }
inline float exp(float x) { return ::expf(x); }
inline float log(float x) { return ::logf(x); }
inline float pow(float x, float y) { return ::powf(x, y); }

}  // namespace sg
