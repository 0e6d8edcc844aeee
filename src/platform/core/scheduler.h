#pragma once
// Delayed calls by method name, timed routines and delayed destroys, all on scaled game time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace sg {

class Component;
class GameObject;
class Log;

class Scheduler {
 public:
  explicit Scheduler(Log& log) : log_(log) {}

  void invoke(Component& owner, std::string_view method, double due);
  void cancelInvoke(const Component& owner, std::string_view method = {});
  bool isInvoking(const Component& owner, std::string_view method) const;
  // Runs the routine to its first wait at once, then resumes it when the wait is over.
  void startRoutine(Component& owner, Routine routine, double now);
  void stopRoutines(const Component& owner);
  void destroyLater(GameObject& object, double due);

  // Runs everything due at `now` (scaled seconds). Work scheduled while running waits for the
  // next pass, even with a zero delay.
  // While `paused` (time scale 0) nothing is due, not even a routine waiting for the next frame.
  void run(double now, bool paused = false);
  std::size_t pendingCount() const { return invokes_.size() + routines_.size() + destroys_.size(); }

 private:
  struct Invoke {
    Handle<Component> owner;
    std::string method;
    double due;
    uint64_t seq;
  };
  struct Running {
    Handle<Component> owner;
    Routine routine;
    double wake;
    bool nextFrame;
    uint64_t seq;
  };
  struct LaterDestroy {
    Handle<GameObject> object;
    double due;
  };
  void schedule(Running r, double now);

  Log& log_;
  uint64_t seq_ = 0;
  uint64_t passSeq_ = 0;  // work with seq above this was added during the current pass
  std::vector<Invoke> invokes_;
  std::vector<Running> routines_;
  std::vector<LaterDestroy> destroys_;
};

}  // namespace sg
