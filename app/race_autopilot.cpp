/*
 * Drives the race vehicle by producing player input once before each frame. beforeFrame looks up
 * the race, its track and its vehicle, and learns the route, coins and fires again whenever the
 * track changes. It then finds the route point nearest to the vehicle, aims some way past it,
 * shifts the aim for coins and then for fires, and turns the result into a steering axis. The
 * pedals follow from the speed the coming bends allow. Progress along the route and the state of
 * the pedals carry over between frames, so whenever driving is not possible letGo has to release
 * what is held.
 */
#include "app/race_autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/math/float_functions.h"
#include "platform/math/math_util.h"
#include "platform/physics/physics_components.h"
#include "platform/runtime/runtime.h"
#include "platform/vehicle_kit/kit_car_controller.h"
#include "race/game_manager.h"

namespace app {

namespace {
// Smaller errors steer in proportion: 11 degrees gives half deflection.
constexpr float kFullLockDegrees = 22.0f;  // heading error that gives full joystick deflection
constexpr float kCoinReach = 4.0f;         // lateral metres it leaves its line for a coin
constexpr float kFireClearance = 3.4f;     // lateral metres it keeps from a fire's middle
// With markers 4 metres apart this is a window of about 48 metres.
constexpr std::size_t kSearchAhead = 12;   // route points searched ahead of the last one
// Taken as given, not measured from the markers: look-ahead, bend radius and braking distance all
// count points times this value.
constexpr float kRouteSpacing = 4.0f;      // metres between route markers
constexpr float kCornering = 6.5f;         // m/s^2 of sideways pull it takes a bend with
constexpr float kBraking = 5.0f;           // m/s^2 it counts on when braking for a bend

bool contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Walks the whole subtree and appends, so the caller empties the lists first. Coins are kept as
// handles because they can disappear during the race; fires are kept as fixed positions, and only
// those with a collider count.
void collect(sg::GameObject& o, std::vector<sg::Handle<sg::GameObject>>& coins, std::vector<sg::Vector3>& fires) {
  if (contains(o.name(), "coin timer")) coins.emplace_back(&o);
  if (contains(o.name(), "Fire") && o.getComponent<sg::Collider>() != nullptr)
    fires.push_back(o.transform().position());
  for (const auto& c : o.children()) collect(*c, coins, fires);
}
}  // namespace

bool RaceAutopilot::applies(sg::Runtime& rt) { return rt.scenes().findObjectOfType<GameManager>() != nullptr; }

// Rebuilds all that is known of a track. coinAt_ runs parallel to coins_, index by index, so the
// two must be filled together.
void RaceAutopilot::learnLevel(sg::GameObject& track) {
  track_ = track.id();
  route_.clear();
  turn_.clear();
  coins_.clear();
  coinAt_.clear();
  fireAt_.clear();
  if (sg::GameObject* route = track.findChild("Route"))
    for (const auto& p : route->children()) route_.push_back(p->transform().position());
  // Each entry needs four points, so ten points give seven entries. Writing k + 3 on the left
  // avoids the unsigned wrap that size() - 3 would have on a short route.
  for (std::size_t k = 0; k + 3 < route_.size(); ++k) {
    const sg::Vector3 a = route_[k + 1] - route_[k];
    const sg::Vector3 b = route_[k + 3] - route_[k + 2];
    // Cross and dot product on the ground plane give the angle without normalizing; height is
    // ignored. Segments (0, 4) and (4, 0) in x and z give -16 and 0, a quarter turn of 1.57
    // radians. The sign is dropped because braking does not depend on the side.
    turn_.push_back(std::fabs(sg::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z)));
  }
  collect(track, coins_, fireAt_);
  for (const auto& c : coins_) coinAt_.push_back(c->transform().position());
  finish_ = route_.empty() ? 0 : route_.size() - 1;
  // Searches the whole route, since progress_ still belongs to the previous track.
  if (sg::GameObject* finish = track.findChild("FinishLine"))
    finish_ = nearestRoutePoint(finish->transform().position(), true);
  progress_ = 0;
}

std::size_t RaceAutopilot::nearestRoutePoint(const sg::Vector3& at, bool anywhere) const {
  std::size_t from = 0, to = route_.size();
  if (!anywhere) {
    // The window keeps the match from jumping to another stretch that passes close by. From
    // progress 20 it covers points 18 to 31. The test against 2 keeps the unsigned subtraction
    // from wrapping.
    from = progress_ > 2 ? progress_ - 2 : 0;
    to = std::min(route_.size(), progress_ + kSearchAhead);
  }
  std::size_t best = from;
  float bestD = std::numeric_limits<float>::max();
  for (std::size_t k = from; k < to; ++k) {
    const float d = (route_[k] - at).sqrMagnitude();
    if (d < bestD) {
      bestD = d;
      best = k;
    }
  }
  return best;
}

// Queues an event only when the state changes, so a press is followed by one release and not
// repeated each frame. The caller's flag is updated through the reference.
void RaceAutopilot::pedal(sg::Runtime& rt, bool& held, bool want, const char* widget) {
  if (held == want) return;
  if (want)
    rt.queuePointerDown(widget);
  else
    rt.queuePointerUp(widget);
  held = want;
}

// Can be called every frame: with nothing held it queues nothing, and the axis is left alone
// unless this driver was steering.
void RaceAutopilot::letGo(sg::Runtime& rt) {
  pedal(rt, gas_, false, "Accelerator");
  pedal(rt, brake_, false, "BrakePedal");
  if (steering_) rt.input().setAxis("Horizontal", 0.0f);
  steering_ = false;
}

void RaceAutopilot::beforeFrame(sg::Runtime& rt) {
  GameManager* race = race_.get();
  if (race == nullptr) race_ = race = rt.scenes().findObjectOfType<GameManager>();
  sg::GameObject* track = race ? race->track() : nullptr;
  sg::GameObject* vehicle = race ? race->currentVehicle() : nullptr;
  const sg::KitCarController* kit = vehicle ? vehicle->getComponent<sg::KitCarController>() : nullptr;
  const sg::Rigidbody* body = kit ? kit->body() : nullptr;
  // Without a vehicle that can be controlled, the input is released rather than left pressed from
  // the frame before.
  if (track == nullptr || kit == nullptr || body == nullptr || body->kinematic() || !kit->canControl) {
    letGo(rt);
    return;
  }
  if (track->id() != track_) learnLevel(*track);
  if (route_.empty()) {
    letGo(rt);
    return;
  }
  sg::Vector3 pos;
  sg::Quaternion rot;
  vehicle->transform().worldPose(pos, rot);
  const sg::Quaternion toLocal = rot.inverse();
  const auto localOf = [&](const sg::Vector3& world) { return toLocal * (world - pos); };
  // Has to come before vehicle_ is updated: a different id is what makes the search cover the
  // whole route.
  progress_ = nearestRoutePoint(pos, vehicle->id() != vehicle_);
  vehicle_ = vehicle->id();
  const float speed = kit->forwardSpeed;

  // Past the finish line: stop.
  if (progress_ > finish_ + 1) {
    pedal(rt, gas_, false, "Accelerator");
    pedal(rt, brake_, speed > 0.5f, "BrakePedal");
    rt.input().setAxis("Horizontal", 0.0f);
    steering_ = true;
    return;
  }

  // Aim at the route a little ahead, farther the faster it goes.
  const auto ahead = [&](float metres) {
    // Rounds up to whole points and stops at the last one. At speed 20 the distance is 13 metres,
    // which gives 4 points.
    const auto k = progress_ + static_cast<std::size_t>(std::ceil(metres / kRouteSpacing));
    return route_[std::min(route_.size() - 1, k)];
  };
  sg::Vector3 local = localOf(ahead(7.0f + 0.3f * std::max(0.0f, speed)));

  // A coin close to the line and ahead: go for it.
  float bestCoin = std::numeric_limits<float>::max();
  const bool magnet = race->magnetRange() > 0.0f;
  for (std::size_t k = 0; k < coins_.size(); ++k) {
    const sg::GameObject* coin = coins_[k].get();
    if (coin == nullptr || !coin->activeInHierarchy() || coin->isMarkedForDestroy()) continue;
    if (magnet) coinAt_[k] = coin->transform().position();
    // A cheap test in squared metres (20 metres) before the rotation into the vehicle's frame.
    if ((coinAt_[k] - pos).sqrMagnitude() > 400.0f) continue;
    const sg::Vector3 c = localOf(coinAt_[k]);
    // Compares the coin with the line to the current aim at the coin's own depth. With the aim at
    // x 2, z 10, a coin at z 15 is measured from x 3. Once a coin is chosen, it is the aim for the
    // coins after it.
    if (c.z < 8.0f || c.z > 20.0f || std::fabs(c.x - local.x * c.z / std::max(1.0f, local.z)) > kCoinReach) continue;
    if (c.z < bestCoin) {
      bestCoin = c.z;
      local = c;
    }
  }
  // A fire near the line ahead: pass it on the far side.
  for (const sg::Vector3& at : fireAt_) {
    if ((at - pos).sqrMagnitude() > 500.0f) continue;
    const sg::Vector3 f = localOf(at);
    if (f.z < 0.0f || f.z > 22.0f) continue;
    const float lineX = local.x * f.z / std::max(1.0f, local.z);
    const float gap = lineX - f.x;
    // Adds just the missing clearance: a gap of 1 moves the aim by 2.4 to the same side, and a gap
    // of 0 goes to positive x. Fires come after coins, so they also shift an aim set on a coin.
    if (std::fabs(gap) < kFireClearance) local.x += (gap >= 0.0f ? 1.0f : -1.0f) * (kFireClearance - std::fabs(gap));
  }

  // The lower bound on z keeps the angle under 90 degrees even when the aim lies beside or behind
  // the vehicle.
  const float angle = sg::atan2(local.x, std::max(0.5f, local.z)) * sg::kRad2Deg;
  rt.input().setAxis("Horizontal", sg::clamp(angle / kFullLockDegrees, -1.0f, 1.0f));
  steering_ = true;

  // Slow for the bends ahead: each stretch of route within braking reach allows the speed at
  // which its bend holds, plus what braking from here to there takes off.
  float wanted = kit->topSpeed;
  // Stopping distance plus a margin: at speed 20 this is 40 + 30 = 70 metres.
  const float reach = speed * speed / (2.0f * kBraking) + 30.0f;
  for (std::size_t k = progress_; k < turn_.size() && static_cast<float>(k - progress_) * kRouteSpacing < reach; ++k) {
    const float turn = turn_[k];
    // A nearly straight stretch sets no limit, and skipping it avoids a division by zero.
    if (turn < 1e-3f) continue;
    // Arc length over angle: 12 metres turning 1.2 radians has a radius of 10. That bend holds at
    // about 8.1 m/s, and from 20 metres away about 16.3 is still allowed.
    const float radius = 3.0f * kRouteSpacing / turn;
    const float distance = static_cast<float>(k - progress_) * kRouteSpacing;
    wanted = std::min(wanted, std::sqrt(kCornering * radius + 2.0f * kBraking * distance));
  }
  // The floor keeps it moving through the tightest bends.
  wanted = std::max(8.0f, wanted);
  pedal(rt, gas_, speed < wanted, "Accelerator");
  // Between wanted and 3 above it both pedals are up, which keeps them from alternating around the
  // target.
  pedal(rt, brake_, speed > wanted + 3.0f, "BrakePedal");
}

}  // namespace app
