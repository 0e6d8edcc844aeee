// The C library's names for the game's own float functions (src/platform/libm): the program
// defines sinf, cosf, sincosf, tanf, asinf, acosf, atanf, atan2f, expf, logf and powf itself, so
// that every caller in it, Bullet's included, computes them alike in the desktop and the browser
// build.
// - Desktop: Debian's Bullet is a shared library whose calls go through the dynamic linker, which
//   looks in the executable before libm; the link exports these definitions for the libraries'
//   references, so Bullet (and any other library) reaches them, while libm's own internal calls
//   stay on its hidden names. The program's own code binds to them when it is linked.
// - Browser: everything is linked statically; an object's definition keeps the C library's
//   archive member of the same name out of the link.
// The build compiles every source with -fno-builtin-<name> for these names, so that no compiler
// evaluates a call at compile time or turns a pair of calls into another function past them.
// The other functions of <cmath> the game uses (sqrtf, fmodf, floorf, roundf, fabsf...) are exact
// by IEEE 754 or by their definition, the same in every C library, and stay the platform's.
#include <cmath>

#include "platform/libm/portable_math.h"

// glibc declares the C library's functions noexcept in C++; musl, the browser build's, does not.
#ifdef __GLIBC__
#define SG_C_NOEXCEPT noexcept
#else
#define SG_C_NOEXCEPT
#endif

extern "C" {

float sinf(float x) SG_C_NOEXCEPT { return sg::libm::sinf(x); }
float cosf(float x) SG_C_NOEXCEPT { return sg::libm::cosf(x); }
void sincosf(float x, float* s, float* c) SG_C_NOEXCEPT { sg::libm::sincosf(x, s, c); }
float tanf(float x) SG_C_NOEXCEPT { return sg::libm::tanf(x); }
float asinf(float x) SG_C_NOEXCEPT { return sg::libm::asinf(x); }
float acosf(float x) SG_C_NOEXCEPT { return sg::libm::acosf(x); }
float atanf(float x) SG_C_NOEXCEPT { return sg::libm::atanf(x); }
float atan2f(float y, float x) SG_C_NOEXCEPT { return sg::libm::atan2f(y, x); }
float expf(float x) SG_C_NOEXCEPT { return sg::libm::expf(x); }
float logf(float x) SG_C_NOEXCEPT { return sg::libm::logf(x); }
float powf(float x, float y) SG_C_NOEXCEPT { return sg::libm::powf(x, y); }

}  // extern "C"
