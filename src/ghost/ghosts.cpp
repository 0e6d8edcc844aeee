/*
 * Records the player's vehicle as a run, replays stored runs as see-through cars, and moves runs
 * to and from the save. startRun puts a recorder on the owner's object and spawns a ghost for each
 * stored run that loads. Both sides then count physics steps: the recorder copies a pose on every
 * second one, and the ghost turns its count into seconds and asks sampleAt for the pose there. At
 * the end finish() returns a view into the recorder's own samples, which storeBest can encode
 * directly.
 */
#include "ghost/ghosts.h"

#include <algorithm>
#include <utility>

#include "platform/core/scene.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene3d/components.h"

SG_COMPONENT(GhostRecorder) {}
SG_COMPONENT(GhostCar) {}

namespace {

void collectWheels(sg::GameObject& o, std::vector<sg::WheelCollider*>& out) {
  for (const auto& c : o.components()) {
    if (auto* w = dynamic_cast<sg::WheelCollider*>(c.get()); w != nullptr && !w->isDestroyed()) out.push_back(w);
  }
  for (const auto& child : o.children()) collectWheels(*child, out);
}

}  // namespace

namespace {

// The pose of `part` in the frame of `root`, its ancestor, from the local poses between them;
// false when `part` is not under `root`.
bool poseInVehicle(const sg::GameObject& part, const sg::GameObject& root, ghost::Pose& out) {
  // Climbs from the part to `root`, applying one ancestor's rotation and offset per turn: a part
  // at (0, 0, 1) under an unrotated parent at (0, 1, 0) becomes (0, 1, 1). Ancestors' scales are
  // not applied.
  sg::Vector3 p = part.transform().localPosition();
  sg::Quaternion q = part.transform().localRotation();
  for (const sg::GameObject* o = part.parent(); o != &root; o = o->parent()) {
    // Ran off the top of the hierarchy; passing `root` itself as the part ends here too. `out`
    // stays untouched.
    if (o == nullptr) return false;
    const sg::Quaternion r = o->transform().localRotation();
    p = o->transform().localPosition() + r * p;
    q = r * q;
  }
  out = ghost::Pose{p, q};
  return true;
}

}  // namespace

// Has to come before the first sample: with samples_ still empty, count_ would equal its size and
// sample() would mark the run as overflowed.
void GhostRecorder::awake() { samples_.resize(ghost::kMaxSamples); }

// Changes only what is followed. The samples and the step count carry on, so a vehicle replaced in
// mid-run continues the same recording.
void GhostRecorder::follow(sg::GameObject* vehicle, std::span<const sg::Handle<sg::GameObject>> tyres) {
  target_ = vehicle;
  wheelCount_ = 0;
  // Slots past the given tyres are emptied so that none of an earlier vehicle's remains. tyres[k]
  // must belong to the k-th collider that collectWheels finds, depth first, since sample() uses
  // either one for wheel k.
  for (std::size_t k = 0; k < ghost::kMaxWheels; ++k)
    tyres_[k] = k < tyres.size() ? tyres[k] : sg::Handle<sg::GameObject>();
  if (vehicle == nullptr) return;
  std::vector<sg::WheelCollider*> found;
  collectWheels(*vehicle, found);
  for (sg::WheelCollider* w : found) {
    if (wheelCount_ == ghost::kMaxWheels) break;
    wheels_[wheelCount_] = w;
    radius_[wheelCount_] = w->radius();
    ++wheelCount_;
  }
}

void GhostRecorder::fixedUpdate() {
  // The count is tested before it grows, so steps 0, 2, 4 are recorded and sample k falls on step
  // 2k.
  if (steps_++ % ghost::kStepsPerSample == 0) sample();
}

void GhostRecorder::sample() {
  if (count_ == samples_.size()) {
    overflowed_ = true;
    return;
  }
  // While the target is gone the previous sample is stored again, which keeps later samples at
  // their place in time.
  if (sg::GameObject* v = target_.get()) {
    v->transform().worldPose(last_.body.position, last_.body.rotation);
    const sg::Quaternion toLocal = last_.body.rotation.inverse();
    for (std::size_t k = 0; k < wheelCount_; ++k) {
      // The tyre's scene pose comes first and the collider's is the fallback; if both are gone the
      // wheel keeps its pose from the sample before.
      if (const sg::GameObject* tyre = tyres_[k].get(); tyre != nullptr && poseInVehicle(*tyre, *v, last_.wheels[k]))
        continue;
      const sg::WheelCollider* w = wheels_[k].get();
      if (w == nullptr) continue;
      sg::Vector3 p;
      sg::Quaternion q;
      w->getWorldPose(p, q);
      last_.wheels[k] = ghost::Pose{toLocal * (p - last_.body.position), toLocal * q};
    }
    last_.nitrous = nitrous && nitrous();
  }
  samples_[count_++] = last_;
}

std::span<const ghost::Sample> GhostRecorder::finish(std::string_view level, int vehicle, float seconds,
                                                     ghost::Run& run) const {
  // Written as a negation so that a NaN time is refused too.
  if (count_ == 0 || overflowed_ || !(seconds > 0.0f)) return {};
  run = ghost::Run{};
  run.level = std::string(level);
  run.vehicle = vehicle;
  run.time = seconds;
  run.wheelCount = wheelCount_;
  run.wheelRadius = radius_;
  // The samples up to the finish: a run is kept to its finish time, and not a second past it.
  const auto keep = static_cast<std::size_t>(seconds / ghost::kSampleInterval) + 2;
  // For 10.1 s, 10.1 / 0.04 truncates to 252 and keep is 254: the last sample lies at 253 * 0.04 =
  // 10.12 s, just past the finish, so there is one on either side of it.
  const std::span<const ghost::Sample> kept(samples_.data(), std::min(keep, count_));
  // Refuses a recording that stops well short of the finish: 100 samples count as reaching 4.04 s,
  // too little for a run of 10.1 s.
  if (static_cast<float>(kept.size()) * ghost::kSampleInterval + ghost::kSampleInterval >= seconds) return kept;
  return {};
}

// ---- the ghost ---------------------------------------------------------------------------------

namespace {

// Whether a player sees `part` or one of its children through a shaped renderer (a vehicle model).
bool hasModel(const sg::GameObject& part) {
  const sg::Renderer* renderer = part.getComponent<sg::Renderer>();
  if (renderer != nullptr && renderer->visible && !renderer->mesh.empty()) return true;
  for (const auto& child : part.children())
    if (child->activeSelf() && hasModel(*child)) return true;
  return false;
}

// Copies what a player sees of `part` (its renderers, or its box colliders where it has none),
// posed relative to the vehicle's root, under `ghost` and see-through. A vehicle with a model shows
// only the model: the boxes hidden inside it would show through a see-through copy.
void copyLook(const sg::GameObject& part, const sg::Vector3& rootPos, const sg::Quaternion& rootRot,
              const sg::Vector3& tint, bool modelOnly, sg::Scene& scene, sg::GameObject& ghost) {
  sg::Vector3 p;
  sg::Quaternion q;
  part.transform().worldPose(p, q);
  const sg::Quaternion toLocal = rootRot.inverse();
  const auto add = [&](std::string_view mesh, const sg::Vector3& at, const sg::Vector3& size,
                       const sg::Vector3& color) {
    sg::GameObject* o = scene.createObject(part.name() + " (ghost)", &ghost);
    // `at` is an offset in the part's frame: q turns it into the world, then the root's pose is
    // taken out.
    o->transform().setLocalPosition(toLocal * (p + q * at - rootPos));
    o->transform().setLocalRotation(toLocal * q);
    o->transform().setLocalScale(size);
    auto* r = o->addComponent<sg::Renderer>();
    r->mesh = std::string(mesh);
    r->color = sg::lerp(color, tint, 0.7f);  // mostly the ghost's own pale tint, a hint of the original
    r->alpha = ghost::kGhostAlpha;
  };
  const sg::Renderer* renderer = part.getComponent<sg::Renderer>();
  if (renderer != nullptr && renderer->visible && !renderer->mesh.empty()) {
    add(renderer->mesh, sg::Vector3::zero(), part.transform().localScale(), renderer->color);
  } else if (part.activeSelf() && !modelOnly) {
    const sg::Vector3 color = renderer != nullptr ? renderer->color : sg::Vector3{0.6f, 0.6f, 0.6f};
    for (const auto& c : part.components()) {
      if (const auto* box = dynamic_cast<const sg::BoxCollider*>(c.get()); box != nullptr && !box->isTrigger())
        add("Cube", box->center(), box->size(), color);
    }
  }
  for (const auto& child : part.children()) {
    if (child->activeSelf()) copyLook(*child, rootPos, rootRot, tint, modelOnly, scene, ghost);
  }
}

}  // namespace

// Builds the children up front, so that later frames only move them. Each call adds a new set and
// removes none; a null run builds nothing. The run's wheelCount must not exceed kMaxWheels, the
// size of wheels_.
void GhostCar::play(std::shared_ptr<const ghost::Run> run, const sg::GameObject* look, const sg::Vector3& tint) {
  run_ = std::move(run);
  steps_ = 0;
  sg::Scene* scene = gameObject().scene();
  if (scene == nullptr || !run_) return;
  if (look != nullptr) {
    sg::Vector3 p;
    sg::Quaternion q;
    look->transform().worldPose(p, q);
    copyLook(*look, p, q, tint, hasModel(*look), *scene, gameObject());
  }
  for (std::size_t k = 0; k < run_->wheelCount; ++k) {
    sg::GameObject* w = scene->createObject("Wheel" + std::to_string(k), &gameObject());
    const float d = run_->wheelRadius[k] * 2.0f;
    w->transform().setLocalScale({0.32f, d, d});
    auto* r = w->addComponent<sg::Renderer>();
    r->mesh = "Wheel";
    r->color = sg::Vector3{0.1f * tint.x + 0.05f, 0.1f * tint.y + 0.05f, 0.1f * tint.z + 0.05f};
    r->alpha = ghost::kGhostAlpha;
    wheels_[k] = w;
  }
  showAt(0.0f);
}

void GhostCar::fixedUpdate() { ++steps_; }

// The clock is a count of physics steps: after 3 steps of 0.02 s it reads 0.06 s, and showAt gets
// a pose halfway between samples 1 and 2.
void GhostCar::lateUpdate() { showAt(clock()); }

void GhostCar::showAt(float seconds) {
  if (!run_ || run_->samples.empty()) return;
  const ghost::Sample s = ghost::sampleAt(*run_, seconds);
  transform().setPosition(s.body.position);
  transform().setRotation(s.body.rotation);
  for (std::size_t k = 0; k < run_->wheelCount; ++k) {
    if (sg::GameObject* w = wheels_[k].get()) {
      w->transform().setLocalPosition(s.wheels[k].position);
      w->transform().setLocalRotation(s.wheels[k].rotation);
    }
  }
}

// ---- the save ----------------------------------------------------------------------------------

namespace ghost {

bool enabled(const sg::Settings& settings) { return settings.get("ghosts") != "off"; }

bool load(const sg::PrefsStore& prefs, std::string_view key, Run& out) {
  const std::vector<std::uint8_t>* bytes = prefs.getBlob(key);
  std::string why;
  return bytes != nullptr && decode(*bytes, out, why);
}

bool storeBest(sg::PrefsStore& prefs, const Run& run, std::string_view bestTimeKey) {
  return storeBest(prefs, run, run.samples, bestTimeKey);
}

// The blob's key comes from run.level and run.vehicle, which finish() sets, so they must be filled
// in before this call.
bool storeBest(sg::PrefsStore& prefs, const Run& run, std::span<const Sample> samples, std::string_view bestTimeKey) {
  sg::PrefsStore::Together together;
  together.blobs.emplace_back(bestKey(run.level, run.vehicle), encode(run, samples));
  if (!bestTimeKey.empty()) together.values.emplace_back(std::string(bestTimeKey), sg::PrefsValue(run.time));
  return prefs.writeTogether(std::move(together));
}

bool storeBestWithoutRun(sg::PrefsStore& prefs, std::string_view level, int vehicle, std::string_view bestTimeKey,
                         float seconds) {
  sg::PrefsStore::Together together;
  // Left in place, the old run would still be raced and bestRunTime would report its time instead
  // of the new one.
  together.removedBlobs.push_back(bestKey(level, vehicle));
  if (!bestTimeKey.empty()) together.values.emplace_back(std::string(bestTimeKey), sg::PrefsValue(seconds));
  return prefs.writeTogether(std::move(together));
}

// Decodes the whole stored run for this one number.
float bestRunTime(const sg::PrefsStore& prefs, std::string_view level, int vehicle) {
  Run run;
  return load(prefs, bestKey(level, vehicle), run) ? run.time : 0.0f;
}

GhostCar* spawnGhost(sg::Component& owner, std::shared_ptr<const Run> run, const sg::GameObject* look,
                     const sg::Vector3& tint, std::string_view name) {
  sg::Scene* scene = owner.gameObject().scene();
  if (scene == nullptr) return nullptr;
  sg::GameObject* o = scene->createObject(std::string(name));
  auto* car = o->addComponent<GhostCar>();
  car->play(std::move(run), look, tint);
  return car;
}

GhostRecorder* startRun(sg::Component& owner, sg::GameObject* vehicle, std::string_view level, int vehicleIndex) {
  auto* recorder = owner.gameObject().getComponent<GhostRecorder>();
  if (recorder == nullptr) recorder = owner.gameObject().addComponent<GhostRecorder>();
  // No tyres are given here, so the wheels come from the colliders until a caller follows again
  // with its tyre objects.
  recorder->follow(vehicle);
  if (!enabled(owner.services().settings())) return recorder;
  const sg::PrefsStore& prefs = owner.prefs();
  const std::pair<std::string, sg::Vector3> shown[] = {
      {bestKey(level, vehicleIndex), sg::Vector3{0.55f, 0.8f, 1.0f}},
      {importedKey(level, vehicleIndex), sg::Vector3{1.0f, 0.75f, 0.4f}}};
  for (const auto& [key, tint] : shown) {
    auto run = std::make_shared<Run>();
    // A missing or unreadable run is passed over silently, so a first race simply has no ghost.
    if (load(prefs, key, *run))
      spawnGhost(owner, std::move(run), vehicle, tint, key == shown[0].first ? "Ghost" : "ImportedGhost");
  }
  return recorder;
}

}  // namespace ghost
