#include "platform/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"

namespace sg {

// Delays come in as float seconds (0.3f is a hair above 0.3): anything due within a microsecond
// of now runs in this pass, so a 0.3 s delay at 60 fps lands on frame 18 as a player expects.
constexpr double kDueTolerance = 1e-6;

void Scheduler::invoke(Component& owner, std::string_view method, double due) {
  invokes_.push_back(Invoke{Handle<Component>(&owner), std::string(method), due, ++seq_});
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view method) {
  std::erase_if(invokes_,
                [&](const Invoke& i) { return i.owner.id() == owner.id() && (method.empty() || i.method == method); });
}

bool Scheduler::isInvoking(const Component& owner, std::string_view method) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const Invoke& i) { return i.owner.id() == owner.id() && i.method == method; });
}

void Scheduler::startRoutine(Component& owner, Routine routine, double now) {
  Running r{Handle<Component>(&owner), std::move(routine), now, false, ++seq_};
  if (!r.routine.resume()) return;
  schedule(std::move(r), now);
}

void Scheduler::schedule(Running r, double now) {
  r.nextFrame = r.routine.waitsForFrame();
  r.wake = now + r.routine.pendingWait();
  routines_.push_back(std::move(r));
}

void Scheduler::stopRoutines(const Component& owner) {
  std::erase_if(routines_, [&](const Running& r) { return r.owner.id() == owner.id(); });
}

void Scheduler::destroyLater(GameObject& object, double due) {
  destroys_.push_back(LaterDestroy{Handle<GameObject>(&object), due});
}

void Scheduler::run(double now, bool paused) {
  passSeq_ = seq_;
  // Delayed calls, earliest first; equal times in the order they were scheduled.
  std::vector<Invoke> due;
  for (auto it = invokes_.begin(); it != invokes_.end();) {
    if (it->due <= now + kDueTolerance && it->seq <= passSeq_) {
      due.push_back(std::move(*it));
      it = invokes_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Invoke& a, const Invoke& b) { return a.due < b.due; });
  for (auto& i : due) {
    Component* c = i.owner.get();
    if (!c || c->isDestroyed()) continue;
    // A delayed call passes no argument; a method that needs one is reported, never a crash.
    bool called = false;
    try {
      called = TypeRegistry::call(*c, i.method);
    } catch (const LoadError&) {
      called = false;
    }
    if (!called) log_.line("Trying to Invoke method: " + c->typeName() + "." + i.method + " couldn't be called.");
  }

  // Routines: resume those whose wait is over; a routine may start or stop others meanwhile.
  std::vector<Running> ready;
  for (auto it = routines_.begin(); it != routines_.end();) {
    const bool isDue = it->seq <= passSeq_ && (it->nextFrame ? !paused : it->wake <= now + kDueTolerance);
    if (isDue) {
      ready.push_back(std::move(*it));
      it = routines_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& r : ready) {
    Component* c = r.owner.get();
    if (!c || c->isDestroyed()) continue;
    bool more = false;
    try {
      more = r.routine.resume();
    } catch (const std::exception& e) {
      log_.line(std::string("Routine of ") + c->typeName() + " stopped: " + e.what());
    }
    if (more) schedule(std::move(r), now);
  }

  for (auto it = destroys_.begin(); it != destroys_.end();) {
    if (it->due <= now + kDueTolerance) {
      if (GameObject* o = it->object.get(); o && o->scene()) o->scene()->destroy(*o);
      it = destroys_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sg
