#include "platform/libm/portable_math.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace sg::libm {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
// pi/2 in three parts; the first two carry 33 bits each, so that n times either is exact for any
// whole n below 2^20, and x - n * kHalfPi1 is exact too.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// ln 2 in two parts; the first carries 42 bits, so that k times it is exact for |k| < 2^11.
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kLn2Hi = 0x1.62e42fefa38p-1;
constexpr double kLn2Lo = 0x1.ef35793c7673p-45;
// The binary digits of 2/pi after the point, 32 to a word: enough for the reduction of any float.
constexpr uint32_t kTwoOverPiDigits[] = {0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599,
                                         0x3c439041, 0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0};

// Taylor coefficients. n! is exact in a double up to 22!, so each is 1/n! rounded once.
constexpr double inverseFactorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return 1 / f;
}
// Each series stops where the next term is below about 2^-47 of the result: far below the
// float's half unit, so that the rounding to float sees only the exact value's digits.
// sin r = r + r^3 * (-1/3! + r^2/5! - ...), through r^15.
constexpr double kSinTerms[] = {-inverseFactorial(3),  inverseFactorial(5),  -inverseFactorial(7), inverseFactorial(9),
                                -inverseFactorial(11), inverseFactorial(13), -inverseFactorial(15)};
// cos r = 1 + r^2 * (-1/2! + r^2/4! - ...), through r^14.
constexpr double kCosTerms[] = {-inverseFactorial(2),  inverseFactorial(4),  -inverseFactorial(6), inverseFactorial(8),
                                -inverseFactorial(10), inverseFactorial(12), -inverseFactorial(14)};
// e^r = 1 + r * (1 + r/2! + r^2/3! + ...), through r^11.
constexpr double kExpTerms[] = {1,
                                inverseFactorial(2),
                                inverseFactorial(3),
                                inverseFactorial(4),
                                inverseFactorial(5),
                                inverseFactorial(6),
                                inverseFactorial(7),
                                inverseFactorial(8),
                                inverseFactorial(9),
                                inverseFactorial(10),
                                inverseFactorial(11)};
// atan t = t + t^3 * (-1/3 + t^2/5 - ...), through t^13.
constexpr double kAtanTerms[] = {-1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11, 1.0 / 13};
// atanh s = s + s^3 * (1/3 + s^2/5 + ...), through s^17.
constexpr double kAtanhTerms[] = {1.0 / 3, 1.0 / 5, 1.0 / 7, 1.0 / 9, 1.0 / 11, 1.0 / 13, 1.0 / 15, 1.0 / 17};

// c[0] + x * (c[1] + x * (c[2] + ...)).
template <std::size_t N>
double horner(double x, const double (&c)[N]) {
  double p = c[N - 1];
  for (std::size_t i = N - 1; i-- > 0;) p = p * x + c[i];
  return p;
}

bool isNaN(float x) { return x != x; }
bool signBit(float x) { return (std::bit_cast<uint32_t>(x) >> 31) != 0; }
float absF(float x) { return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7fffffffu); }
double withSign(double v, bool negative) { return negative ? -v : v; }
// The square root is an IEEE operation, a single instruction on both targets.
double sqrtD(double x) { return __builtin_sqrt(x); }
// 2^n for a normal double's exponent range.
double pow2(int n) { return std::bit_cast<double>(static_cast<uint64_t>(n + 1023) << 52); }
// x rounded to a whole number (ties to even), for |x| < 2^51.
double roundToWhole(double x) {
  constexpr double shift = 0x1.8p52;
  return (x + shift) - shift;
}

// ---- sine, cosine, tangent ----------------------------------------------------------------

// x = quadrant * pi/2 + r (mod 2 pi), |r| <= pi/4 or a hair over.
struct Reduced {
  double r;
  unsigned quadrant;
};

// 32 digits of 2/pi from digit `first` on (digit 1 is the first after the point; those before
// it are 0).
uint32_t twoOverPiDigits(int first) {
  if (first <= -31) return 0;
  if (first < 1) return kTwoOverPiDigits[0] >> (1 - first);
  const int word = (first - 1) / 32, shift = (first - 1) % 32;
  const uint32_t high = kTwoOverPiDigits[word] << shift;
  return shift == 0 ? high : high | kTwoOverPiDigits[word + 1] >> (32 - shift);
}

// For |x| >= 2^20: x = m * 2^e with m a 24-bit whole number, and x * 2/pi mod 4 comes from m times
// the 128 digits of 2/pi that reach from the 2s' place down to 2^-126 of it: the digits before
// only add multiples of 4 (whole turns), and those after change the remainder by less than 2^-102.
Reduced reduceLarge(float x) {
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  const uint64_t m = (bits & 0x7fffffu) | 0x800000u;
  const int e = static_cast<int>((bits >> 23) & 0xffu) - 150;
  uint32_t p[4];  // m * digits mod 2^128, least significant word first
  uint64_t carry = 0;
  for (int i = 3; i >= 0; --i) {
    const uint64_t t = m * twoOverPiDigits(e - 1 + 32 * i) + carry;
    p[3 - i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  // The top two bits are the quadrant; the next 64 and 32 the fraction of a quadrant, rounded
  // to the nearest quadrant (a fraction over one half reads as a negative remainder).
  unsigned quadrant = p[3] >> 30;
  const uint64_t high = ((static_cast<uint64_t>(p[3]) << 32 | p[2]) << 2) | p[1] >> 30;
  const uint32_t low = p[1] << 2 | p[0] >> 30;
  if ((high >> 63) != 0) ++quadrant;
  const double fraction =
      static_cast<double>(static_cast<int64_t>(high)) * 0x1p-64 + static_cast<double>(low) * 0x1p-96;
  const double r = fraction * kHalfPi;
  if (signBit(x)) return {-r, (4 - (quadrant & 3)) & 3};
  return {r, quadrant & 3};
}

// x finite.
Reduced reduce(float x) {
  const float a = absF(x);
  if (a <= 0x1.921fb6p-1f) return {x, 0};
  if (a < 0x1p20f) {
    const double xd = x;
    const double n = roundToWhole(xd * kTwoOverPi);
    return {((xd - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3, static_cast<unsigned>(static_cast<int64_t>(n)) & 3};
  }
  return reduceLarge(x);
}

double sinOfReduced(double r) {
  const double r2 = r * r;
  return r + r * r2 * horner(r2, kSinTerms);
}

double cosOfReduced(double r) { return 1 + r * r * horner(r * r, kCosTerms); }

// Below this size sin x and tan x round to x, and x itself keeps the sign of a zero.
constexpr float kTiny = 0x1p-12f;

// ---- arc tangent --------------------------------------------------------------------------

// atan t for 0 <= t <= 1: three halvings of the angle, tan(a/2) = tan a / (1 + sqrt(1 + tan^2 a)),
// bring t below tan(pi/32), where the series converges fast.
double atanUnit(double t) {
  for (int i = 0; i < 3; ++i) t = t / (1 + sqrtD(1 + t * t));
  const double t2 = t * t;
  return 8 * (t + t * t2 * horner(t2, kAtanTerms));
}

// atan(num / den) in [0, pi/2], for num, den >= 0, not both 0 and not both infinite.
double atanRatio(double num, double den) { return num <= den ? atanUnit(num / den) : kHalfPi - atanUnit(den / num); }

// ---- exponential and logarithm ------------------------------------------------------------

// e^z for |z| <= 200: z = k ln 2 + r with |r| <= ln2 / 2.
double expD(double z) {
  const double k = roundToWhole(z * kInvLn2);
  const double r = (z - k * kLn2Hi) - k * kLn2Lo;
  return (1 + r * horner(r, kExpTerms)) * pow2(static_cast<int>(k));
}

// ln v for a positive, finite, normal v: v = m * 2^e with sqrt(1/2) <= m <= sqrt 2, and
// ln m = 2 atanh((m - 1) / (m + 1)).
double logD(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  int e = static_cast<int>(bits >> 52) - 1023;
  double m = std::bit_cast<double>((bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
  if (m > kSqrt2) {
    m *= 0.5;
    ++e;
  }
  const double s = (m - 1) / (m + 1);
  const double s2 = s * s;
  const double lnM = 2 * (s + s * s2 * horner(s2, kAtanhTerms));
  return e * kLn2Hi + (e * kLn2Lo + lnM);
}

// sin x and cos x from sin r and cos r of x's reduction.
float sinOfQuadrant(unsigned quadrant, double sinR, double cosR) {
  switch (quadrant) {
    case 0:
      return static_cast<float>(sinR);
    case 1:
      return static_cast<float>(cosR);
    case 2:
      return static_cast<float>(-sinR);
    default:
      return static_cast<float>(-cosR);
  }
}
float cosOfQuadrant(unsigned quadrant, double sinR, double cosR) {
  return sinOfQuadrant((quadrant + 1) & 3, sinR, cosR);
}

}  // namespace

float sinf(float x) {
  if (!(absF(x) < kInf)) return x - x;  // NaN for an infinity or a NaN
  if (absF(x) < kTiny) return x;
  const Reduced q = reduce(x);
  return (q.quadrant & 1) == 0 ? sinOfQuadrant(q.quadrant, sinOfReduced(q.r), 0)
                               : sinOfQuadrant(q.quadrant, 0, cosOfReduced(q.r));
}

float cosf(float x) {
  if (!(absF(x) < kInf)) return x - x;
  const Reduced q = reduce(x);
  return (q.quadrant & 1) == 0 ? cosOfQuadrant(q.quadrant, 0, cosOfReduced(q.r))
                               : cosOfQuadrant(q.quadrant, sinOfReduced(q.r), 0);
}

// One reduction for both; each result is computed exactly as sinf and cosf compute it.
void sincosf(float x, float* s, float* c) {
  if (!(absF(x) < kInf)) {
    *s = *c = x - x;
    return;
  }
  const Reduced q = reduce(x);
  const double sinR = sinOfReduced(q.r), cosR = cosOfReduced(q.r);
  *s = absF(x) < kTiny ? x : sinOfQuadrant(q.quadrant, sinR, cosR);
  *c = cosOfQuadrant(q.quadrant, sinR, cosR);
}

float tanf(float x) {
  if (!(absF(x) < kInf)) return x - x;
  if (absF(x) < kTiny) return x;
  const Reduced q = reduce(x);
  const double s = sinOfReduced(q.r), c = cosOfReduced(q.r);
  return static_cast<float>((q.quadrant & 1) == 0 ? s / c : -c / s);
}

float asinf(float x) {
  if (isNaN(x)) return x + x;
  const double a = absF(x);
  if (a > 1) return kNaN;
  if (a < kTiny) return x;
  return static_cast<float>(withSign(atanRatio(a, sqrtD((1 - a) * (1 + a))), signBit(x)));
}

float acosf(float x) {
  if (isNaN(x)) return x + x;
  const double a = absF(x);
  if (a > 1) return kNaN;
  const double angle = atanRatio(sqrtD((1 - a) * (1 + a)), a);
  return static_cast<float>(signBit(x) ? kPi - angle : angle);
}

float atanf(float x) {
  if (isNaN(x)) return x + x;
  if (absF(x) < kTiny) return x;
  return static_cast<float>(withSign(atanRatio(absF(x), 1), signBit(x)));
}

float atan2f(float y, float x) {
  if (isNaN(x) || isNaN(y)) return x + y;
  const double ay = absF(y), ax = absF(x);
  double angle;
  if (ay == 0) {
    angle = signBit(x) ? kPi : 0;
  } else if (ay == kInf && ax == kInf) {
    angle = signBit(x) ? 0.75 * kPi : 0.25 * kPi;
  } else {
    angle = atanRatio(ay, ax);
    if (signBit(x)) angle = kPi - angle;
  }
  return static_cast<float>(withSign(angle, signBit(y)));
}

float expf(float x) {
  if (isNaN(x)) return x + x;
  if (x > 100) return kInf;
  if (x < -110) return 0;
  return static_cast<float>(expD(x));
}

float logf(float x) {
  if (isNaN(x)) return x + x;
  if (x < 0) return kNaN;
  if (x == 0) return -kInf;
  if (x == kInf) return kInf;
  return static_cast<float>(logD(x));
}

float powf(float x, float y) {
  if (y == 0 || x == 1) return 1;
  if (isNaN(x) || isNaN(y)) return x + y;
  const float ax = absF(x), ay = absF(y);
  if (ay == kInf) {
    if (ax == 1) return 1;  // x is -1
    return (ax > 1) == (y > 0) ? kInf : 0;
  }
  // Whether y is a whole number, and an odd one (every float from 2^24 on is even).
  bool whole = true, odd = false;
  if (ay < 0x1p24f) {
    const auto n = static_cast<int64_t>(ay);
    whole = static_cast<float>(n) == ay;
    odd = whole && (n & 1) != 0;
  }
  const bool negative = signBit(x) && odd;
  if (ax == 0) {
    if (y < 0) return negative ? -kInf : kInf;
    return negative ? -0.0f : 0.0f;
  }
  if (ax == kInf) {
    if (y < 0) return negative ? -0.0f : 0.0f;
    return negative ? -kInf : kInf;
  }
  if (signBit(x) && !whole) return kNaN;
  // Past +-200 the result is far outside the floats either way.
  double z = y * logD(ax);
  if (z > 200) z = 200;
  if (z < -200) z = -200;
  return static_cast<float>(withSign(expD(z), negative));
}

}  // namespace sg::libm
