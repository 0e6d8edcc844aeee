#include "platform/vehicle_kit/kit_car_controller.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/vehicle_kit/kit_test_support.h"

namespace {

TEST(KitCarControllerExplore, DISABLED_Acceleration) {
  for (const char* name : {"Car1", "Car3", "Car5"}) {
    sg::test::KitWorld w;
    w.rt().assets()->instantiate(*w.scene, "Level 1", {}, {});
    sg::GameObject* v = w.vehicle(name, {0, 1, 0});
    auto* kit = v->getComponent<sg::KitCarController>();
    kit->canControl = true;
    w.rt().frames(100);
    w.rt().input().queueKeyDown(sg::Key::Up);
    for (int k = 0; k < 12; ++k) {
      w.rt().frames(50);
      std::printf("%s t=%d v=%.2f y=%.3f z=%.1f\n", name, k, kit->forwardSpeed, v->transform().position().y,
                  v->transform().position().z);
    }
  }
}

}  // namespace
