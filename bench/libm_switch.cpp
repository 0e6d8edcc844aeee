// The benchmark programs' definitions of the C library's float functions (in place of
// src/platform/libm_symbols): each goes through a table that holds the game's own functions or
// the platform's, which the dynamic linker finds in the libraries after the program (libm).
#include "bench/libm_switch.h"

#include <dlfcn.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/libm/portable_math.h"

namespace bench {
namespace {

struct Table {
  float (*sinf)(float);
  float (*cosf)(float);
  void (*sincosf)(float, float*, float*);
  float (*tanf)(float);
  float (*asinf)(float);
  float (*acosf)(float);
  float (*atanf)(float);
  float (*atan2f)(float, float);
  float (*expf)(float);
  float (*logf)(float);
  float (*powf)(float, float);
};

namespace own = sg::libm;
constexpr Table kOwn{own::sinf,  own::cosf,   own::sincosf, own::tanf, own::asinf, own::acosf,
                     own::atanf, own::atan2f, own::expf,    own::logf, own::powf};
Table table = kOwn;

template <class F>
void platform(F*& slot, const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (f == nullptr) throw std::runtime_error(std::string("the platform's ") + name + " was not found");
  slot = reinterpret_cast<F*>(f);
}

}  // namespace

void useLibm(Libm which) {
  if (which == Libm::own) {
    table = kOwn;
    return;
  }
  Table t{};
  platform(t.sinf, "sinf");
  platform(t.cosf, "cosf");
  platform(t.sincosf, "sincosf");
  platform(t.tanf, "tanf");
  platform(t.asinf, "asinf");
  platform(t.acosf, "acosf");
  platform(t.atanf, "atanf");
  platform(t.atan2f, "atan2f");
  platform(t.expf, "expf");
  platform(t.logf, "logf");
  platform(t.powf, "powf");
  table = t;
}

}  // namespace bench

extern "C" {

float sinf(float x) noexcept { return bench::table.sinf(x); }
float cosf(float x) noexcept { return bench::table.cosf(x); }
void sincosf(float x, float* s, float* c) noexcept { bench::table.sincosf(x, s, c); }
float tanf(float x) noexcept { return bench::table.tanf(x); }
float asinf(float x) noexcept { return bench::table.asinf(x); }
float acosf(float x) noexcept { return bench::table.acosf(x); }
float atanf(float x) noexcept { return bench::table.atanf(x); }
float atan2f(float y, float x) noexcept { return bench::table.atan2f(y, x); }
float expf(float x) noexcept { return bench::table.expf(x); }
float logf(float x) noexcept { return bench::table.logf(x); }
float powf(float x, float y) noexcept { return bench::table.powf(x, y); }

}  // extern "C"
