#pragma once
// The C library's float functions in the benchmark programs (sinf, cosf, sincosf, tanf, asinf,
// acosf, atanf, atan2f, expf, logf, powf): the game's own (src/platform/libm), as in the game, or
// the platform's C library, switched while the program runs so that one run times both side by
// side. Every caller in the program follows the switch, Bullet's shared libraries included. Both
// ways pay the same indirect call.
namespace bench {

enum class Libm { own, platform };

// Throws std::runtime_error when the platform's functions cannot be found.
void useLibm(Libm which);

// For the span of a scope; the game's own again at its end.
class PlatformLibm {
 public:
  PlatformLibm() { useLibm(Libm::platform); }
  ~PlatformLibm() { useLibm(Libm::own); }
  PlatformLibm(const PlatformLibm&) = delete;
  PlatformLibm& operator=(const PlatformLibm&) = delete;
};

}  // namespace bench
