/*
 * Checks the game's vectors, scalar helpers, quaternions and animation curves against results
 * worked out by hand and against identities such as a rotation times its inverse. Predicates at
 * the top compare vectors, rotations and Euler angles within a tolerance and report both sides or
 * the gap on failure; exact comparison is kept for results that must match to the bit or land on
 * an endpoint. Rotations are mostly judged by where they carry vectors, since two different
 * quaternions can stand for one rotation. The three interpolation functions share one
 * parameterized suite, so each must meet the same endpoint and shortest-path rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/math/animation_curve.h"
#include "platform/math/float_functions.h"
#include "platform/math/math_util.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace {

using sg::Quaternion;
using sg::Vector3;

// std::to_string prints six decimals, so two vectors that differ by less than about 1e-6 can look
// equal in a failure message.
std::string show(const Vector3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

::testing::AssertionResult near(const Vector3& got, const Vector3& want, float eps = 1e-5f) {
  // Each component is tested on its own, not the distance between the vectors. A NaN fails as
  // well, because a comparison with NaN is false.
  if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps && std::fabs(got.z - want.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

// Same rotation when it carries every axis to the same place (q and -q are one rotation). Compared
// on the axes rather than by angle(), whose float acos cannot see below a few hundredths of a degree.
::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& b, float degrees = 1e-2f) {
  // The largest distance between the tips of the turned unit axes stands in for the angle. For a
  // small turn the chord nearly equals the angle in radians, so the limit is converted from
  // degrees: 0.01 degrees allows about 0.000175.
  float worst = 0.0f;
  for (const Vector3& axis : {Vector3::right(), Vector3::up(), Vector3::forward()})
    worst = std::max(worst, sg::distance(a * axis, b * axis));
  if (worst <= degrees * sg::kDeg2Rad) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations about " << worst * sg::kRad2Deg << " degrees apart";
}

// Difference of two angles in degrees, the short way round.
float angleGap(float a, float b) {
  // 359 and 1 differ by 358, which becomes 2. For -30 and 330 the difference is 360, which fmod
  // turns into 0, so angles a whole turn apart count as equal.
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

::testing::AssertionResult sameEuler(const Vector3& got, const Vector3& want, float eps = 1e-2f) {
  if (angleGap(got.x, want.x) <= eps && angleGap(got.y, want.y) <= eps && angleGap(got.z, want.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "euler " << show(got) << ", want " << show(want);
}

// ---- Vector3 --------------------------------------------------------------------------------

TEST(Vector3, ArithmeticDotCrossAndLength) {
  const Vector3 a{1, 2, 3}, b{-4, 5, 0.5f};
  EXPECT_EQ(a + b, Vector3(-3, 7, 3.5f));
  EXPECT_EQ(a - b, Vector3(5, -3, 2.5f));
  EXPECT_EQ(-a, Vector3(-1, -2, -3));
  EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
  EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
  EXPECT_EQ(a / 2.0f, Vector3(0.5f, 1, 1.5f));
  Vector3 c = a;
  // Adding b and taking a away again leaves b, then doubled. These small halves and integers are
  // exact in float, so the result can be compared for equality.
  c += b;
  c -= a;
  c *= 2.0f;
  EXPECT_EQ(c, b * 2.0f);
  EXPECT_FLOAT_EQ(sg::dot(a, b), -4 + 10 + 1.5f);
  // The game's frame: right x up = forward (left-handed, +Z forward).
  EXPECT_EQ(sg::cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(sg::cross(Vector3::up(), Vector3::forward()), Vector3::right());
  // A cross product is perpendicular to both of its inputs. Here it is (-14, -12.5, 13), and its
  // dot product with a is -14 - 25 + 39 = 0.
  EXPECT_FLOAT_EQ(sg::dot(sg::cross(a, b), a), 0.0f);
  EXPECT_FLOAT_EQ(Vector3(3, 4, 12).magnitude(), 13.0f);
  EXPECT_FLOAT_EQ(Vector3(3, 4, 12).sqrMagnitude(), 169.0f);
  EXPECT_FLOAT_EQ(sg::distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f);
}

TEST(Vector3, NormalizedHasUnitLengthAndZeroStaysZero) {
  EXPECT_TRUE(near(Vector3(0, 3, 4).normalized(), {0, 0.6f, 0.8f}));
  EXPECT_FLOAT_EQ(Vector3(-7, 2, 9).normalized().magnitude(), 1.0f);
  EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero()) << "no NaN from a zero vector";
  // A length of 1e-7 already counts as zero: the result is the zero vector, not a unit vector
  // along X. Callers can get a zero direction from an input that is not exactly zero.
  EXPECT_EQ(Vector3(1e-7f, 0, 0).normalized(), Vector3::zero());
}

TEST(Vector3, LerpClampsT) {
  const Vector3 a{0, 10, -2}, b{4, 20, 2};
  EXPECT_EQ(sg::lerp(a, b, 0.0f), a);
  EXPECT_EQ(sg::lerp(a, b, 1.0f), b);
  EXPECT_TRUE(near(sg::lerp(a, b, 0.25f), {1, 12.5f, -1}));
  // Without the clamp, t = -3 would run backwards past a to (-12, -20, -14).
  EXPECT_EQ(sg::lerp(a, b, -3.0f), a);
  EXPECT_EQ(sg::lerp(a, b, 7.0f), b);
}

TEST(Vector3, MoveTowardsStepsWithoutOvershoot) {
  struct Case {
    Vector3 from, to;
    float maxDelta;
    Vector3 want;
  };
  // The vector (0, 3, 4) has length 5, so a step of 2.5 covers exactly half of it. The rows with
  // equal points have distance 0, where dividing by the distance to find a direction would give
  // NaN.
  const Case cases[] = {
      {{0, 0, 0}, {10, 0, 0}, 3.0f, {3, 0, 0}},    // a step along the way
      {{0, 0, 0}, {0, 3, 4}, 2.5f, {0, 1.5f, 2}},  // the step follows the direction
      {{0, 0, 0}, {0, 3, 4}, 5.0f, {0, 3, 4}},     // exactly the distance: arrives
      {{0, 0, 0}, {0, 3, 4}, 50.0f, {0, 3, 4}},    // a big step stops at the target
      {{1, 1, 1}, {1, 1, 1}, 1.0f, {1, 1, 1}},     // already there: no NaN
      {{1, 1, 1}, {1, 1, 1}, 0.0f, {1, 1, 1}},
  };
  for (const auto& c : cases) EXPECT_TRUE(near(sg::moveTowards(c.from, c.to, c.maxDelta), c.want)) << show(c.to);
}

// ---- scalar helpers ------------------------------------------------------------------------

TEST(MathUtil, ClampLerpAndApproximately) {
  EXPECT_EQ(sg::clamp(5.0f, 0.0f, 2.0f), 2.0f);
  EXPECT_EQ(sg::clamp(-5.0f, 0.0f, 2.0f), 0.0f);
  EXPECT_EQ(sg::clamp(1.5f, 0.0f, 2.0f), 1.5f);
  // The integer calls must keep working beside the float ones, with both bounds included in the
  // result range.
  EXPECT_EQ(sg::clamp(7, 1, 5), 5);
  EXPECT_EQ(sg::clamp(-7, 1, 5), 1);
  EXPECT_EQ(sg::clamp(3, 1, 5), 3);
  EXPECT_EQ(sg::clamp01(1.2f), 1.0f);
  EXPECT_EQ(sg::clamp01(-0.2f), 0.0f);
  EXPECT_FLOAT_EQ(sg::lerp(10.0f, 20.0f, 0.3f), 13.0f);
  EXPECT_EQ(sg::lerp(10.0f, 20.0f, -1.0f), 10.0f);
  EXPECT_EQ(sg::lerp(10.0f, 20.0f, 2.0f), 20.0f);
  EXPECT_FLOAT_EQ(sg::lerp(20.0f, 10.0f, 0.5f), 15.0f);
  // The two checks bracket the tolerance near 1: a gap of 1e-6 is still equal, a gap of 0.001 is
  // not.
  EXPECT_TRUE(sg::approximately(1.0f, 1.0f + 1e-6f));
  EXPECT_FALSE(sg::approximately(1.0f, 1.001f));
}

TEST(MathUtil, MoveTowardsFloatNeverOvershoots) {
  struct Case {
    float from, to, maxDelta, want;
  };
  const Case cases[] = {
      {0, 10, 3, 3},   {10, 0, 3, 7},     // both directions
      {0, 10, 10, 10}, {0, 10, 100, 10},  // arrives, never passes
      {-2, -5, 1, -3}, {-5, -2, 10, -2},  // negative values
      {4, 4, 1, 4},    {4, 4, 0, 4},     {0.5f, 0.6f, 0.25f, 0.6f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(sg::moveTowards(c.from, c.to, c.maxDelta), c.want) << c.from << "->" << c.to;
  // Stepping repeatedly lands exactly on the target and stays there.
  float v = 0.0f;
  // The value goes 0.3, 0.6, 0.9, then the remaining 0.1 is less than a step and it takes the
  // target itself. The other sixteen steps must leave it there, and the exact comparison shows
  // that no rounding error is left over.
  for (int k = 0; k < 20; ++k) v = sg::moveTowards(v, 1.0f, 0.3f);
  EXPECT_EQ(v, 1.0f);
}

// ---- Quaternion ----------------------------------------------------------------------------

TEST(Quaternion, SingleAxisEulerTurnsTheGameFrame) {
  struct Case {
    Vector3 euler;
    Vector3 in, out;
  };
  const Case cases[] = {
      {{0, 90, 0}, Vector3::forward(), {1, 0, 0}},  // heading +90: forward turns to the right
      {{0, 90, 0}, Vector3::right(), {0, 0, -1}},
      {{0, -90, 0}, Vector3::forward(), {-1, 0, 0}},
      {{90, 0, 0}, Vector3::forward(), {0, -1, 0}},  // pitch +90: the nose goes down
      {{-90, 0, 0}, Vector3::forward(), {0, 1, 0}},
      {{0, 0, 90}, Vector3::right(), {0, 1, 0}},  // roll +90: the right side comes up
      {{0, 0, 90}, Vector3::forward(), {0, 0, 1}},
      {{0, 180, 0}, Vector3::forward(), {0, 0, -1}},
  };
  // Rotation goes through rotate() here and through operator* in the next test, so both ways of
  // turning a vector are covered.
  for (const auto& c : cases)
    EXPECT_TRUE(near(Quaternion::fromEuler(c.euler).rotate(c.in), c.out)) << show(c.euler) << " on " << show(c.in);
}

TEST(Quaternion, EulerAppliesRollThenPitchThenHeading) {
  // Each row would come out differently under any other order.
  struct Case {
    Vector3 euler;
    Vector3 in, out;
  };
  const Case cases[] = {
      {{0, 90, 90}, Vector3::right(), {0, 1, 0}},  // roll lifts right to up; heading keeps up
      {{0, 90, 90}, Vector3::forward(), {1, 0, 0}},
      {{90, 90, 0}, Vector3::forward(), {0, -1, 0}},  // pitch first: nose down, heading keeps it
      {{90, 90, 0}, Vector3::up(), {1, 0, 0}},        // up pitched to forward, then headed right
      {{90, 0, 90}, Vector3::right(), {0, 0, 1}},     // roll: right -> up; pitch: up -> forward
  };
  for (const auto& c : cases)
    EXPECT_TRUE(near(Quaternion::fromEuler(c.euler) * c.in, c.out)) << show(c.euler) << " on " << show(c.in);
  // The rightmost factor acts on a vector first, so the product reads heading * pitch * roll for a
  // turn that rolls first. The call with three floats takes pitch, heading and roll in the same
  // order as the vector form.
  const Quaternion q = Quaternion::fromEuler(20, 30, 40);
  EXPECT_TRUE(sameRotation(
      q, Quaternion::fromEuler(0, 30, 0) * Quaternion::fromEuler(20, 0, 0) * Quaternion::fromEuler(0, 0, 40)));
  EXPECT_TRUE(sameRotation(Quaternion::fromEuler(0, 30, 0), Quaternion::angleAxis(30, Vector3::up())));
}

TEST(Quaternion, ToEulerRoundTripsInsideThePitchRange) {
  // Each angle comes back in [0, 360): -30 reads as 330.
  const Vector3 table[] = {
      {0, 0, 0},       {30, 45, 60}, {-30, 200, -10}, {10, -170, 179}, {0, 359.5f, 0},  {89, 10, 20},
      {-89, 300, 120}, {45, 0, 0},   {0, 0, -45},     {5, 90, 270},    {-60, 135, 200}, {1e-3f, 1e-3f, 1e-3f},
  };
  // Pitch stays within 89 degrees either way in these rows. Past 90 the same rotation is also
  // described by a smaller pitch with heading and roll turned half round, so the input angles
  // would not be the ones to expect back.
  for (const Vector3& e : table) {
    const Vector3 got = Quaternion::fromEuler(e).toEuler();
    EXPECT_TRUE(sameEuler(got, e)) << show(e);
    // sameEuler treats -30 and 330 as equal, so it cannot notice an angle outside the promised
    // range. The bounds need their own check, with 0 allowed and 360 not.
    for (float a : {got.x, got.y, got.z}) {
      EXPECT_GE(a, 0.0f) << show(e);
      EXPECT_LT(a, 360.0f) << show(e);
    }
    EXPECT_TRUE(sameRotation(Quaternion::fromEuler(got), Quaternion::fromEuler(e))) << show(e);
  }
}

// With the nose straight up or down, heading and roll turn about the same line, so only their sum
// or difference can be recovered. The result puts it all in heading and sets roll to 0: nose down,
// 30 - 40 = -10 reads as 350; nose up, 30 + 40 = 70.
TEST(Quaternion, ToEulerAtStraightUpOrDownFoldsRollIntoHeading) {
  struct Case {
    Vector3 euler;
    Vector3 want;
  };
  const Case cases[] = {
      {{90, 30, 40}, {90, 350, 0}},   // nose down: heading - roll
      {{-90, 30, 40}, {270, 70, 0}},  // nose up: heading + roll
      {{90, 0, 0}, {90, 0, 0}},      {{-90, 0, 0}, {270, 0, 0}}, {{90, 0, 90}, {90, 270, 0}},
  };
  for (const auto& c : cases) {
    const Quaternion q = Quaternion::fromEuler(c.euler);
    const Vector3 got = q.toEuler();
    EXPECT_TRUE(sameEuler(got, c.want, 0.05f)) << show(c.euler);
    EXPECT_TRUE(sameRotation(Quaternion::fromEuler(got), q, 0.05f)) << show(c.euler);
  }
  // Close to the pole the angles stay a faithful description of the rotation.
  for (float pitch : {89.5f, 89.8f, 89.9f, 89.95f, 89.98f, 89.99f, 89.999f, -89.5f, -89.9f, -89.99f, -89.999f}) {
    const Quaternion q = Quaternion::fromEuler(pitch, 25, -35);
    EXPECT_TRUE(sameRotation(Quaternion::fromEuler(q.toEuler()), q, 2e-3f)) << pitch;
  }
}

// The shortcuts for angles of zero and for the heading alone give the very bits of the full
// computation: the simulation's golden drives rest on them.
TEST(Quaternion, ZeroAnglesAndHeadingAloneGiveTheFullComputationsBits) {
  // Comparing the bit patterns tells 0 from -0, which == on floats would treat as equal.
  auto bits = [](const Quaternion& q) {
    return std::vector<uint32_t>{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
                                 std::bit_cast<uint32_t>(q.z), std::bit_cast<uint32_t>(q.w)};
  };
  // The reference builds all three single-axis quaternions and multiplies them with no shortcut.
  // The order of the float operations matters: another grouping of the half-angle product or of
  // the quaternion products may round differently in the last bit.
  auto full = [](const Vector3& d) {
    const float hx = d.x * sg::kDeg2Rad * 0.5f, hy = d.y * sg::kDeg2Rad * 0.5f, hz = d.z * sg::kDeg2Rad * 0.5f;
    const Quaternion qx{sg::sin(hx), 0, 0, sg::cos(hx)};
    const Quaternion qy{0, sg::sin(hy), 0, sg::cos(hy)};
    const Quaternion qz{0, 0, sg::sin(hz), sg::cos(hz)};
    return qy * qx * qz;
  };
  // Zeros of both signs are included because a shortcut may easily lose the sign of a zero. Angles
  // beyond a full turn must also reach the sine and cosine unreduced, as they do in the reference.
  const float angles[] = {0.0f, -0.0f, 1e-30f, 0.3f, -17.5f, 90.0f, 179.99f, -270.0f, 359.0f, 1234.5f};
  for (float a : angles)
    for (float b : angles)
      for (const Vector3& e : {Vector3{a, b, 0}, Vector3{0, a, b}, Vector3{a, 0, b}, Vector3{a, b, a}}) {
        const Quaternion q = Quaternion::fromEuler(e);
        EXPECT_EQ(bits(q), bits(full(e))) << show(e);
        // heading() must give the same bits as the heading from the full Euler conversion, so that
        // callers can swap one for the other without changing a result.
        EXPECT_EQ(std::bit_cast<uint32_t>(q.heading()), std::bit_cast<uint32_t>(q.toEuler().y)) << show(e);
      }
  // At the poles, where heading takes in the roll.
  for (const Vector3& e : {Vector3{90, 30, 40}, Vector3{-90, 30, 40}, Vector3{89.999f, 25, -35}}) {
    const Quaternion q = Quaternion::fromEuler(e);
    EXPECT_EQ(std::bit_cast<uint32_t>(q.heading()), std::bit_cast<uint32_t>(q.toEuler().y)) << show(e);
  }
}

TEST(Quaternion, MultiplyComposesRightToLeftAndInverseUndoes) {
  const Quaternion a = Quaternion::fromEuler(10, 70, -20);
  const Quaternion b = Quaternion::fromEuler(-40, 15, 60);
  const Vector3 v{0.3f, -2, 5};
  // The limit is wider than the default 1e-5 because v is about 5.4 long and passes through two
  // rotations, so rounding errors grow with it.
  EXPECT_TRUE(near((a * b) * v, a * (b * v), 1e-4f));
  EXPECT_FALSE(near((a * b) * v, (b * a) * v, 1e-2f)) << "rotations do not commute";
  EXPECT_TRUE(sameRotation(a * a.inverse(), Quaternion::identity()));
  EXPECT_TRUE(near(a.inverse() * (a * v), v, 1e-4f));
  EXPECT_TRUE(near(Quaternion::identity() * v, v));
  EXPECT_FLOAT_EQ((a * v).magnitude(), v.magnitude());
  // Two quarter turns about Y are a half turn.
  const Quaternion quarter = Quaternion::angleAxis(90, Vector3::up());
  EXPECT_TRUE(near((quarter * quarter) * Vector3::forward(), {0, 0, -1}));
}

TEST(Quaternion, AngleBetweenRotations) {
  EXPECT_NEAR(sg::angle(Quaternion::identity(), Quaternion::fromEuler(0, 90, 0)), 90.0f, 1e-3f);
  // The headings 10 and 350 lie 340 apart as plain numbers but only 20 apart as rotations.
  EXPECT_NEAR(sg::angle(Quaternion::fromEuler(0, 10, 0), Quaternion::fromEuler(0, 350, 0)), 20.0f, 1e-3f)
      << "the short way round";
  const Quaternion q = Quaternion::fromEuler(30, 40, 50);
  EXPECT_NEAR(sg::angle(q, Quaternion{-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-2f) << "q and -q are one rotation";
}

TEST(Quaternion, NormalizedLeavesUnitRotationsAsTheyAreAndScalesOthers) {
  const Quaternion unit = Quaternion::fromEuler(10, 20, 30);
  // Equality is exact on purpose: dividing a quaternion that is already close enough to unit
  // length could change its last bits, and repeated calls could then drift.
  EXPECT_EQ(unit.normalized(), unit) << "already of unit length: not divided again";
  const Quaternion twice{unit.x * 2, unit.y * 2, unit.z * 2, unit.w * 2};
  const Quaternion back = twice.normalized();
  EXPECT_NEAR(back.x, unit.x, 1e-6f);
  EXPECT_NEAR(back.w, unit.w, 1e-6f);
  EXPECT_NEAR(dot(back, back), 1.0f, Quaternion::kUnitTolerance);
  // A quaternion of all zeros has no direction to scale, so the identity is returned in place of a
  // division by zero.
  EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
}

TEST(Quaternion, LookRotationPointsForwardAlongTheDirection) {
  // The last direction is almost straight up, close to the case where the world up no longer fixes
  // a heading. The lengths differ from 1 to show that only the direction counts.
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {3, 1, 2}, {-1, -2, 0.5f}, {0, 0.5f, 1}, {0.001f, 10, 0}};
  for (const Vector3& d : dirs) {
    const Quaternion q = Quaternion::lookRotation(d);
    EXPECT_TRUE(near(q * Vector3::forward(), d.normalized(), 1e-4f)) << show(d);
    // Pointing forward the right way still leaves the roll free. Three checks on the other axes
    // fix it: up is perpendicular to the direction, up leans to the world's upper side, and right
    // is level.
    const Vector3 up = q * Vector3::up();
    EXPECT_NEAR(sg::dot(up, d.normalized()), 0.0f, 1e-4f) << show(d);
    EXPECT_GT(up.y, 0.0f) << "up stays on the world-up side " << show(d);
    const Vector3 right = q * Vector3::right();
    EXPECT_NEAR(right.y, 0.0f, 1e-4f) << "no roll: right stays level " << show(d);
    EXPECT_NEAR(q.normalized().w, q.w, 1e-6f);
  }
  EXPECT_TRUE(sameRotation(Quaternion::lookRotation(Vector3::forward()), Quaternion::identity()));
  EXPECT_TRUE(sameRotation(Quaternion::lookRotation({1, 0, 0}), Quaternion::fromEuler(0, 90, 0)));
  EXPECT_TRUE(sameRotation(Quaternion::lookRotation({0, 0, -1}), Quaternion::fromEuler(0, 180, 0)));
  // A custom up: looking forward with up along +X is a roll.
  EXPECT_TRUE(near(Quaternion::lookRotation(Vector3::forward(), Vector3::right()) * Vector3::up(), {1, 0, 0}, 1e-4f));
}

TEST(Quaternion, LookRotationAlongUpOrZeroStaysFinite) {
  // Along the up axis, the cross product of up and the direction is zero, so it gives no right
  // axis. The roll is then arbitrary, and only the forward direction and the unit length are
  // checked.
  for (const Vector3& d : {Vector3::up(), Vector3::down(), Vector3{0, 7, 0}}) {
    const Quaternion q = Quaternion::lookRotation(d);
    EXPECT_TRUE(near(q * Vector3::forward(), d.normalized(), 1e-4f)) << show(d);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f) << show(d);
  }
  EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
}

// One function pointer type lets the suite run the same tests on every interpolation function. The
// name becomes the last part of the test's name.
struct InterpolationCase {
  const char* name;
  Quaternion (*fn)(const Quaternion&, const Quaternion&, float);
};

class Interpolation : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(Interpolation, EndpointsAndClampedT) {
  const auto fn = GetParam().fn;
  const Quaternion a = Quaternion::fromEuler(10, 20, 30);
  const Quaternion b = Quaternion::fromEuler(-40, 160, 5);
  EXPECT_TRUE(sameRotation(fn(a, b, 0.0f), a));
  EXPECT_TRUE(sameRotation(fn(a, b, 1.0f), b));
  EXPECT_TRUE(sameRotation(fn(a, b, -2.0f), a));
  EXPECT_TRUE(sameRotation(fn(a, b, 3.0f), b));
  // A plain blend of two unit quaternions is shorter than 1 between the ends, so the unit length
  // has to be restored before returning.
  const Quaternion m = fn(a, b, 0.37f);
  EXPECT_NEAR(m.x * m.x + m.y * m.y + m.z * m.z + m.w * m.w, 1.0f, 1e-5f) << "a unit quaternion";
}

TEST_P(Interpolation, TakesTheShorterWayRound) {
  const auto fn = GetParam().fn;
  const Quaternion a = Quaternion::fromEuler(0, 10, 0);
  const Quaternion b = Quaternion::fromEuler(0, 350, 0);
  // Halfway between 10 and 350 degrees of heading is 0, not 180.
  EXPECT_TRUE(sameRotation(fn(a, b, 0.5f), Quaternion::identity(), 0.05f));
  // b and -b are the same target; the path must not depend on the sign.
  const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_TRUE(sameRotation(fn(a, b, t), fn(a, negB, t))) << t;
  // The whole way is 20 degrees, so a quarter is 5. The tolerance of 0.05 leaves room for nlerp,
  // which does not turn at a constant rate and reaches about 4.99 here.
  EXPECT_NEAR(sg::angle(a, fn(a, b, 0.25f)), 5.0f, 0.05f);
}

// lerp is overloaded for floats, vectors and quaternions, so the cast picks the quaternion
// version.
INSTANTIATE_TEST_SUITE_P(
    Quaternion, Interpolation,
    ::testing::Values(InterpolationCase{"nlerp", &sg::nlerp},
                      InterpolationCase{
                          "lerp", static_cast<Quaternion (*)(const Quaternion&, const Quaternion&, float)>(&sg::lerp)},
                      InterpolationCase{"slerp", &sg::slerp}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quaternion, SlerpTurnsAtConstantRate) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::fromEuler(0, 120, 0);
  // At t = 0.25 a constant rate gives 30 degrees of the 120, while a normalized straight blend
  // gives only about 27.8. A wide turn is used because the two are hard to tell apart over a
  // narrow one.
  for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) EXPECT_NEAR(sg::angle(a, sg::slerp(a, b, t)), 120.0f * t, 0.02f) << t;
  // nlerp rushes the middle of a wide turn; slerp does not.
  EXPECT_GT(std::fabs(sg::angle(a, sg::nlerp(a, b, 0.25f)) - 30.0f), 0.5f);
  // Nearly equal rotations still interpolate smoothly.
  const Quaternion c = Quaternion::fromEuler(0, 0.01f, 0);
  // The rotations are only 0.01 degrees apart, where the sine that the usual slerp formula divides
  // by is close to zero. The tighter limit of 0.001 degrees is needed because the expected turn is
  // itself just 0.005.
  EXPECT_TRUE(sameRotation(sg::slerp(a, c, 0.5f), Quaternion::fromEuler(0, 0.005f, 0), 1e-3f));
}

// ---- AnimationCurve ------------------------------------------------------------------------

TEST(AnimationCurve, HermiteBetweenKeysUsesTheTangents) {
  // Flat tangents: a smoothstep from 0 to 1.
  const sg::AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
  // A key is written as time, value, in-tangent and out-tangent. With flat tangents the curve is
  // 3t^2 - 2t^3, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625, and t = 0.75 mirrors it at 1 -
  // 0.15625.
  EXPECT_FLOAT_EQ(flat.evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(flat.evaluate(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(flat.evaluate(0.75f), 0.84375f);
  // Equal values, a rising out-tangent of 2 over a 2 s segment: a bump of dt*m/8 = 0.5 at the middle.
  const sg::AnimationCurve bump({{0, 0, 0, 2}, {2, 0, 0, 0}});
  EXPECT_FLOAT_EQ(bump.evaluate(1.0f), 0.5f);
  EXPECT_GT(bump.evaluate(0.2f), 0.0f);
  // In-tangent of the later key: a dip before it.
  const sg::AnimationCurve dip({{0, 0, 0, 0}, {2, 0, 2, 0}});
  // The in-tangent enters with the opposite sign of an out-tangent: -dt*m/8 = -2 * 2 / 8 = -0.5 at
  // the middle.
  EXPECT_FLOAT_EQ(dip.evaluate(1.0f), -0.5f);
  // Keys are hit exactly.
  const sg::AnimationCurve three({{0, 1, 0, 0}, {1, 3, 5, -5}, {4, -2, 0, 0}});
  // The middle key belongs to two segments with different tangents, 5 coming in and -5 going out,
  // yet both must meet at its value.
  EXPECT_FLOAT_EQ(three.evaluate(1.0f), 3.0f);
  EXPECT_FLOAT_EQ(three.evaluate(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(three.evaluate(4.0f), -2.0f);
  // Second segment uses its own keys: midpoint of (1,3,out -5) .. (4,-2,in 0), dt = 3.
  EXPECT_FLOAT_EQ(three.evaluate(2.5f), 0.5f * 3 + 0.125f * 3 * -5 + 0.5f * -2);
}

TEST(AnimationCurve, HeldAtTheEndKeysOutsideTheRange) {
  // The end keys have slopes, so holding differs from extending the curve: at time 0 a straight
  // extension would give 5 - 3 = 2, not 5.
  const sg::AnimationCurve c({{1, 5, 3, 3}, {2, 7, -3, -3}});
  EXPECT_EQ(c.evaluate(0.0f), 5.0f);
  EXPECT_EQ(c.evaluate(-100.0f), 5.0f);
  EXPECT_EQ(c.evaluate(2.5f), 7.0f);
  EXPECT_EQ(c.evaluate(1e9f), 7.0f);
}

// A speed or mass that overflowed reaches the curves of the car as infinity or NaN.
TEST(AnimationCurve, TimesBeyondEveryNumberReadAsAnEndKey) {
  const sg::AnimationCurve c({{0, 1, 0, 0}, {1, 3, 5, -5}, {4, -2, 0, 0}});
  // Every ordered comparison with NaN is false, so a search for the segment could fall through its
  // range checks. NaN of either sign must read as the first key, while positive infinity reads as
  // the last.
  EXPECT_EQ(c.evaluate(std::numeric_limits<float>::quiet_NaN()), 1.0f);
  EXPECT_EQ(c.evaluate(-std::numeric_limits<float>::quiet_NaN()), 1.0f);
  EXPECT_EQ(c.evaluate(std::numeric_limits<float>::infinity()), -2.0f);
  EXPECT_EQ(c.evaluate(-std::numeric_limits<float>::infinity()), 1.0f);
}

TEST(AnimationCurve, LinearAndConstantHelpers) {
  const sg::AnimationCurve line = sg::AnimationCurve::linear(0, 10, 4, 30);
  // The tangents must equal the slope (30 - 10) / 4 = 5 for the cubic to become a straight line;
  // flat ones would bend it.
  for (float t : {0.0f, 0.5f, 1.0f, 2.0f, 3.3f, 4.0f}) EXPECT_NEAR(line.evaluate(t), 10 + 5 * t, 1e-4f) << t;
  EXPECT_EQ(line.evaluate(9.0f), 30.0f);
  const sg::AnimationCurve falling = sg::AnimationCurve::linear(1, 1, 3, 0);
  EXPECT_NEAR(falling.evaluate(2.5f), 0.25f, 1e-5f);
  // Both ends share one time, so the slope would be 0 / 0. The curve must still return the common
  // value and not NaN.
  const sg::AnimationCurve zeroSpan = sg::AnimationCurve::linear(2, 1, 2, 1);
  EXPECT_EQ(zeroSpan.evaluate(2.0f), 1.0f);
  const sg::AnimationCurve flat = sg::AnimationCurve::constant(0, 10, 0.7f);
  for (float t : {-1.0f, 0.0f, 3.0f, 10.0f, 20.0f}) EXPECT_FLOAT_EQ(flat.evaluate(t), 0.7f);
}

TEST(AnimationCurve, SingleEmptyAndUnsortedKeys) {
  const sg::AnimationCurve one({{2, 4.5f, 9, 9}});
  // With one key there is no segment, so its tangents of 9 have no effect and its value holds at
  // all times.
  for (float t : {-5.0f, 2.0f, 10.0f}) EXPECT_EQ(one.evaluate(t), 4.5f);
  // A curve without keys reads as 0, so callers need not check for that before evaluating.
  EXPECT_EQ(sg::AnimationCurve().evaluate(1.0f), 0.0f);
  // Keys given out of order are sorted by time; addKey keeps them sorted.
  const sg::AnimationCurve unsorted({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
  EXPECT_EQ(unsorted.keys().front().time, 0.0f);
  EXPECT_EQ(unsorted.keys().back().time, 2.0f);
  EXPECT_FLOAT_EQ(unsorted.evaluate(1.0f), 10.0f);
  sg::AnimationCurve grown;
  grown.addKey({3, 30, 0, 0});
  grown.addKey({1, 10, 0, 0});
  grown.addKey({2, 20, 0, 0});
  // The size is asserted first because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(grown.keys().size(), 3u);
  EXPECT_EQ(grown.keys()[0].time, 1.0f);
  EXPECT_EQ(grown.keys()[1].time, 2.0f);
  EXPECT_EQ(grown.keys()[2].time, 3.0f);
  // Halfway between two keys with flat tangents the curve is at their average, (20 + 30) / 2. That
  // holds only if the key added last was placed between the other two.
  EXPECT_FLOAT_EQ(grown.evaluate(2.5f), 25.0f);
}

}  // namespace
