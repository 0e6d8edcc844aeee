// The game's own float functions: their errors over sweeps of the floats against the C library's
// double-precision functions, C99's special values, and that the program's C names are them.
#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <dlfcn.h>
#endif

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/libm/portable_math.h"

namespace {

namespace own = sg::libm;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The error of `got` against the exact `want`, in units in the last place of a float at `want`.
double ulps(float got, double want) {
  if (std::isinf(want)) return got == want ? 0 : kInf;
  int e = 0;
  std::frexp(want, &e);  // |want| in [2^(e-1), 2^e)
  const double ulp = std::ldexp(1.0, std::max(e - 24, -149));
  return std::fabs(static_cast<double>(got) - want) / ulp;
}

// Floats spread over every magnitude: every `stride`th bit pattern of the positive finite floats,
// each with both signs.
std::vector<float> everyMagnitude(uint32_t stride) {
  std::vector<float> v;
  for (uint32_t bits = 0; bits < 0x7f800000u; bits += stride) {
    v.push_back(std::bit_cast<float>(bits));
    v.push_back(-std::bit_cast<float>(bits));
  }
  return v;
}

// n floats evenly from lo to hi.
std::vector<float> evenly(float lo, float hi, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(n - 1));
  return v;
}

struct Worst {
  double ulps = 0;
  std::string at;
};

Worst worstOver(const std::vector<float>& xs, const std::function<float(float)>& f,
                const std::function<double(double)>& exact) {
  Worst w;
  for (float x : xs) {
    const double want = exact(x);
    if (std::isnan(want) || std::fabs(want) > std::numeric_limits<float>::max()) continue;
    const double e = ulps(f(x), want);
    if (!(e <= w.ulps)) w = {e, std::to_string(x) + " (" + std::to_string(std::bit_cast<uint32_t>(x)) + ")"};
  }
  return w;
}

// Correctly rounded would be 0.5; each function computes in double precision, so it rounds the
// wrong way only where the exact value lies within about 2^-40 of a float's halfway point.
constexpr double kMaxUlps = 0.5 + 1e-6;

TEST(PortableMath, OneArgumentFunctionsAreWithinHalfAnUlpOverTheirSweeps) {
  const std::vector<float> all = everyMagnitude(4099);
  const std::vector<float> turns = evenly(-20.0f, 20.0f, 100001);
  const std::vector<float> unit = evenly(-1.0f, 1.0f, 100001);
  // The floats nearest the multiples of pi/2 up to 2^20: where sine, cosine and tangent reduce
  // their argument to almost nothing.
  std::vector<float> nearQuadrants;
  for (int k = 1; k < 20000; k += 7) {
    const float x = static_cast<float>(k * 1.5707963267948966);
    nearQuadrants.insert(nearQuadrants.end(), {x, std::nextafter(x, 0.0f), std::nextafter(x, kInf), -x});
  }
  for (double big = 1e6; big < 3e38; big *= 1.37) {
    const float x = static_cast<float>(big);
    nearQuadrants.insert(nearQuadrants.end(), {x, -x});
  }
  struct Case {
    const char* name;
    float (*f)(float);
    double (*exact)(double);
    std::vector<const std::vector<float>*> sweeps;
  };
  const Case cases[] = {
      {"sinf", own::sinf, [](double x) { return std::sin(x); }, {&all, &turns, &nearQuadrants}},
      {"cosf", own::cosf, [](double x) { return std::cos(x); }, {&all, &turns, &nearQuadrants}},
      {"tanf", own::tanf, [](double x) { return std::tan(x); }, {&all, &turns, &nearQuadrants}},
      {"asinf", own::asinf, [](double x) { return std::asin(x); }, {&all, &unit}},
      {"acosf", own::acosf, [](double x) { return std::acos(x); }, {&all, &unit}},
      {"atanf", own::atanf, [](double x) { return std::atan(x); }, {&all, &turns}},
      {"expf", own::expf, [](double x) { return std::exp(x); }, {&all, &turns}},
      {"logf", own::logf, [](double x) { return std::log(x); }, {&all, &turns}},
  };
  for (const Case& c : cases) {
    for (const std::vector<float>* sweep : c.sweeps) {
      const Worst w = worstOver(*sweep, c.f, c.exact);
      EXPECT_LE(w.ulps, kMaxUlps) << c.name << " at " << w.at;
    }
  }
}

TEST(PortableMath, TwoArgumentFunctionsAreWithinHalfAnUlpOverTheirSweeps) {
  // Every pair of about 600 floats of every magnitude, and of 401 near the origin.
  const std::vector<float> all = everyMagnitude(7000003);
  const std::vector<float> near = evenly(-4.0f, 4.0f, 401);
  struct Case {
    const char* name;
    float (*f)(float, float);
    double (*exact)(double, double);
    double maxUlps;
  };
  // pow's exponent y * ln x, up to 200 in size, carries about 2^-52 of itself into the result.
  const Case cases[] = {
      {"atan2f", own::atan2f, [](double y, double x) { return std::atan2(y, x); }, kMaxUlps},
      {"powf", own::powf, [](double x, double y) { return std::pow(x, y); }, 0.5 + 1e-5},
  };
  for (const Case& c : cases) {
    for (const std::vector<float>* sweep : {&all, &near}) {
      Worst w;
      for (float a : *sweep) {
        for (float b : *sweep) {
          const double want = c.exact(a, b);
          if (std::isnan(want) || std::fabs(want) > std::numeric_limits<float>::max()) continue;
          const double e = ulps(c.f(a, b), want);
          if (!(e <= w.ulps)) w = {e, std::to_string(a) + ", " + std::to_string(b)};
        }
      }
      EXPECT_LE(w.ulps, c.maxUlps) << c.name << " at " << w.at;
    }
  }
  // The damping Bullet applies every step: (1 - damping) ^ step.
  Worst w;
  for (float damping : evenly(0.0f, 0.99f, 1000)) {
    const float base = 1 - damping;
    for (float dt : {1.0f / 60, 1.0f / 120, 1.0f / 240, 0.02f, 0.5f})
      if (const double e = ulps(own::powf(base, dt), std::pow(base, static_cast<double>(dt))); e > w.ulps)
        w = {e, std::to_string(base) + ", " + std::to_string(dt)};
  }
  EXPECT_LE(w.ulps, kMaxUlps) << "powf at " << w.at;
}

// Bit for bit, so that the sign of a zero counts; any NaN matches a NaN.
::testing::AssertionResult same(float got, float want) {
  if (std::isnan(want) ? std::isnan(got) : std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(want))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

TEST(PortableMath, SpecialValuesAreThoseOfC99) {
  const float pi = static_cast<float>(M_PI), halfPi = static_cast<float>(M_PI / 2);
  struct One {
    const char* name;
    float (*f)(float);
    float x, want;
  };
  const One ones[] = {
      {"sinf", own::sinf, 0.0f, 0.0f},      {"sinf", own::sinf, -0.0f, -0.0f},
      {"sinf", own::sinf, kInf, kNaN},      {"sinf", own::sinf, kNaN, kNaN},
      {"sinf", own::sinf, 1e-40f, 1e-40f},  {"cosf", own::cosf, -0.0f, 1.0f},
      {"cosf", own::cosf, -kInf, kNaN},     {"tanf", own::tanf, -0.0f, -0.0f},
      {"tanf", own::tanf, kInf, kNaN},      {"asinf", own::asinf, -0.0f, -0.0f},
      {"asinf", own::asinf, 1.0f, halfPi},  {"asinf", own::asinf, -1.0f, -halfPi},
      {"asinf", own::asinf, 1.0001f, kNaN}, {"acosf", own::acosf, 1.0f, 0.0f},
      {"acosf", own::acosf, -1.0f, pi},     {"acosf", own::acosf, 0.0f, halfPi},
      {"acosf", own::acosf, -1.5f, kNaN},   {"atanf", own::atanf, -0.0f, -0.0f},
      {"atanf", own::atanf, kInf, halfPi},  {"atanf", own::atanf, -kInf, -halfPi},
      {"expf", own::expf, 0.0f, 1.0f},      {"expf", own::expf, -0.0f, 1.0f},
      {"expf", own::expf, kInf, kInf},      {"expf", own::expf, -kInf, 0.0f},
      {"expf", own::expf, 89.0f, kInf},     {"expf", own::expf, -200.0f, 0.0f},
      {"expf", own::expf, kNaN, kNaN},      {"logf", own::logf, 1.0f, 0.0f},
      {"logf", own::logf, 0.0f, -kInf},     {"logf", own::logf, -0.0f, -kInf},
      {"logf", own::logf, -1.0f, kNaN},     {"logf", own::logf, kInf, kInf},
  };
  for (const One& c : ones) EXPECT_TRUE(same(c.f(c.x), c.want)) << c.name << "(" << c.x << ")";

  struct Two {
    const char* name;
    float (*f)(float, float);
    float a, b, want;
  };
  const Two twos[] = {
      {"atan2f", own::atan2f, 0.0f, 1.0f, 0.0f},
      {"atan2f", own::atan2f, -0.0f, 1.0f, -0.0f},
      {"atan2f", own::atan2f, 0.0f, -0.0f, pi},
      {"atan2f", own::atan2f, -0.0f, -1.0f, -pi},
      {"atan2f", own::atan2f, 1.0f, 0.0f, halfPi},
      {"atan2f", own::atan2f, -1.0f, -0.0f, -halfPi},
      {"atan2f", own::atan2f, kInf, kInf, static_cast<float>(M_PI / 4)},
      {"atan2f", own::atan2f, -kInf, -kInf, static_cast<float>(-3 * M_PI / 4)},
      {"atan2f", own::atan2f, 1.0f, -kInf, pi},
      {"atan2f", own::atan2f, -1.0f, kInf, -0.0f},
      {"atan2f", own::atan2f, kNaN, 1.0f, kNaN},
      {"powf", own::powf, kNaN, 0.0f, 1.0f},
      {"powf", own::powf, 1.0f, kNaN, 1.0f},
      {"powf", own::powf, -1.0f, kInf, 1.0f},
      {"powf", own::powf, 0.5f, -kInf, kInf},
      {"powf", own::powf, 2.0f, -kInf, 0.0f},
      {"powf", own::powf, -0.0f, -3.0f, -kInf},
      {"powf", own::powf, -0.0f, -2.0f, kInf},
      {"powf", own::powf, -0.0f, 3.0f, -0.0f},
      {"powf", own::powf, -0.0f, 0.5f, 0.0f},
      {"powf", own::powf, -kInf, 3.0f, -kInf},
      {"powf", own::powf, -kInf, -3.0f, -0.0f},
      {"powf", own::powf, kInf, -0.5f, 0.0f},
      {"powf", own::powf, -8.0f, 1.0f / 3, kNaN},
      {"powf", own::powf, -2.0f, 3.0f, -8.0f},
      {"powf", own::powf, -2.0f, 16777216.0f, kInf},
      {"powf", own::powf, 2.0f, 10.0f, 1024.0f},
      {"powf", own::powf, 10.0f, -2.0f, 0.01f},
      {"powf", own::powf, 2.0f, -149.0f, std::numeric_limits<float>::denorm_min()},
  };
  for (const Two& c : twos) EXPECT_TRUE(same(c.f(c.a, c.b), c.want)) << c.name << "(" << c.a << ", " << c.b << ")";
}

TEST(PortableMath, SinCosGivesSinAndCosExactly) {
  for (float x : everyMagnitude(65537)) {
    float s = 0, c = 0;
    own::sincosf(x, &s, &c);
    EXPECT_TRUE(same(s, own::sinf(x))) << x;
    EXPECT_TRUE(same(c, own::cosf(x))) << x;
  }
}

// The program's C library names are the game's functions (src/platform/libm_symbols): what a
// call of sinf reaches from any code of the program. On the desktop they are also what the dynamic
// linker hands the shared libraries, where the platform's differ from them in the last bit of
// many results.
TEST(PortableMath, TheCLibraryNamesAreTheGamesOwnFunctions) {
  struct One {
    const char* name;
    float (*own)(float);
    float (*linked)(float);
    bool unit;  // a function of -1..1
  };
  const One ones[] = {{"sinf", own::sinf, ::sinf, false},   {"cosf", own::cosf, ::cosf, false},
                      {"tanf", own::tanf, ::tanf, false},   {"asinf", own::asinf, ::asinf, true},
                      {"acosf", own::acosf, ::acosf, true}, {"atanf", own::atanf, ::atanf, false},
                      {"expf", own::expf, ::expf, false},   {"logf", own::logf, ::logf, false}};
  const std::vector<float> xs = everyMagnitude(65537);
  for (const One& c : ones) {
    int differ = 0;
    for (float x : xs) {
      const float arg = c.unit ? x / (1 + std::fabs(x)) : x;
      differ += !same(c.linked(arg), c.own(arg));
    }
    EXPECT_EQ(differ, 0) << c.name;
  }
  int differ = 0;
  for (float x : xs) {
    float s = 0, c = 0;
    ::sincosf(x, &s, &c);
    differ += !same(s, own::sinf(x)) + !same(c, own::cosf(x)) + !same(::atan2f(x, 0.75f), own::atan2f(x, 0.75f)) +
              !same(::powf(std::fabs(x), 0.3f), own::powf(std::fabs(x), 0.3f));
  }
  EXPECT_EQ(differ, 0) << "sincosf, atan2f, powf";
#ifdef __GLIBC__
  const std::pair<const char*, void*> named[] = {
      {"sinf", reinterpret_cast<void*>(::sinf)},       {"cosf", reinterpret_cast<void*>(::cosf)},
      {"sincosf", reinterpret_cast<void*>(::sincosf)}, {"tanf", reinterpret_cast<void*>(::tanf)},
      {"asinf", reinterpret_cast<void*>(::asinf)},     {"acosf", reinterpret_cast<void*>(::acosf)},
      {"atanf", reinterpret_cast<void*>(::atanf)},     {"atan2f", reinterpret_cast<void*>(::atan2f)},
      {"expf", reinterpret_cast<void*>(::expf)},       {"logf", reinterpret_cast<void*>(::logf)},
      {"powf", reinterpret_cast<void*>(::powf)}};
  for (const auto& [name, address] : named) {
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), address) << name << " is not the program's own to the dynamic linker";
    EXPECT_NE(dlsym(RTLD_NEXT, name), nullptr) << name;
  }
  // The platform's sine, a library after the program, differs from the game's: why the game has its own.
  auto platformSin = reinterpret_cast<float (*)(float)>(dlsym(RTLD_NEXT, "sinf"));
  int platformDiffers = 0;
  for (float x : xs) platformDiffers += !same(platformSin(x), own::sinf(x));
  EXPECT_GT(platformDiffers, 0);
#endif
}

}  // namespace
