// Bullet's own code, compiled into its library (a shared one on the desktop, the browser build's
// static one), computes with the game's float functions: a body's damping (powf), its predicted
// rotation (sinf, cosf) and a hinge's angle (atan2f) come out exactly as the game's functions give
// them. On the desktop the platform's functions differ from the game's on some of the same inputs,
// so a Bullet that reached those would fail here.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <dlfcn.h>
#endif

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/libm/portable_math.h"

namespace {

bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The platform's function of that name (in the libraries after the program), where the dynamic
// linker can tell.
template <class F>
F* platformFunction([[maybe_unused]] const char* name) {
#ifdef __GLIBC__
  return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
#else
  return nullptr;
#endif
}

std::vector<float> evenly(float lo, float hi, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(n - 1));
  return v;
}

class BulletLibm : public ::testing::Test {
 protected:
  btSphereShape shape_{0.5f};
  btRigidBody a_{1.0f, nullptr, &shape_, btVector3(0.1f, 0.1f, 0.1f)};
  btRigidBody b_{1.0f, nullptr, &shape_, btVector3(0.1f, 0.1f, 0.1f)};
};

TEST_F(BulletLibm, BodyDampingUsesTheGamesPow) {
  auto* platformPow = platformFunction<float(float, float)>("powf");
  int platformDiffers = 0;
  const btVector3 v(1.0f, -2.5f, 0.3f);
  for (float damping : evenly(0.0f, 0.95f, 20000)) {
    for (float dt : {1.0f / 60, 1.0f / 120, 0.02f, 0.37f}) {
      a_.setDamping(damping, damping);
      a_.setLinearVelocity(v);
      a_.applyDamping(dt);
      const float f = sg::libm::powf(1 - damping, dt);
      const btVector3 got = a_.getLinearVelocity();
      ASSERT_TRUE(same(got.x(), v.x() * f) && same(got.y(), v.y() * f) && same(got.z(), v.z() * f))
          << "damping " << damping << " over " << dt << " s";
      if (platformPow != nullptr) platformDiffers += !same(platformPow(1 - damping, dt), f);
    }
  }
  if (platformPow != nullptr) {
    EXPECT_GT(platformDiffers, 0);
  }
}

TEST_F(BulletLibm, PredictedRotationUsesTheGamesSinAndCos) {
  auto* platformSin = platformFunction<float(float)>("sinf");
  auto* platformCos = platformFunction<float(float)>("cosf");
  int platformDiffers = 0;
  const float dt = 1.0f / 60;
  a_.setWorldTransform(btTransform(btQuaternion(0.1f, 0.7f, -0.2f, 0.68f).normalized(), btVector3(1, 2, 3)));
  for (float spin : evenly(0.05f, 40.0f, 3000)) {
    a_.setAngularVelocity(btVector3(spin, -0.3f * spin, 0.6f * spin));
    btTransform bullets, ours;
    a_.predictIntegratedTransform(dt, bullets);
    // The same inline code of Bullet's header, compiled here, where sinf and cosf are the game's.
    btTransformUtil::integrateTransform(a_.getWorldTransform(), a_.getLinearVelocity(), a_.getAngularVelocity(), dt,
                                        ours);
    const btQuaternion q = bullets.getRotation(), r = ours.getRotation();
    ASSERT_TRUE(same(q.x(), r.x()) && same(q.y(), r.y()) && same(q.z(), r.z()) && same(q.w(), r.w()))
        << "spin " << spin;
    if (platformSin != nullptr) {
      const float angle = std::sqrt(a_.getAngularVelocity().length2());
      platformDiffers += !same(platformSin(0.5f * angle * dt), sg::libm::sinf(0.5f * angle * dt)) +
                         !same(platformCos(angle * dt * 0.5f), sg::libm::cosf(angle * dt * 0.5f));
    }
  }
  if (platformSin != nullptr) {
    EXPECT_GT(platformDiffers, 0);
  }
}

TEST_F(BulletLibm, HingeAngleUsesTheGamesAtan2) {
  auto* platformAtan2 = platformFunction<float(float, float)>("atan2f");
  int platformDiffers = 0;
  btHingeConstraint hinge(a_, b_, btTransform::getIdentity(), btTransform::getIdentity());
  for (float y : evenly(-3.0f, 3.0f, 61)) {
    for (float x : evenly(-2.9f, 3.1f, 61)) {
      // The swing axis is the second column of B's basis; A's frame is the identity.
      const btTransform b(btMatrix3x3(1.0f, y, 0.5f, 0.5f, x, 1.0f, 1.0f, 0.25f, 1.0f));
      const float want = sg::libm::atan2f(y, x);
      ASSERT_TRUE(same(hinge.getHingeAngle(btTransform::getIdentity(), b), want)) << y << ", " << x;
      if (platformAtan2 != nullptr) platformDiffers += !same(platformAtan2(y, x), want);
    }
  }
  if (platformAtan2 != nullptr) {
    EXPECT_GT(platformDiffers, 0);
  }
}

}  // namespace
