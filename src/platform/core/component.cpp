/*
 * Gives components their memory, their on and off transitions and their way to the runtime's
 * services. Small components come from pools split by size, larger ones and those of sanitizer
 * builds from the heap. setEnabled() brings the cached run flag up to date first and then fires
 * the hooks that are due. Delayed calls, routines and delayed destruction go to the scheduler with
 * absolute times, taken from the clock at the moment of the call.
 */
#include "platform/core/component.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/services.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"

namespace sg {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Blocks of one size in chunks of their own, handed out in order; freed blocks are reused first,
// lowest address first.
class ComponentPools {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 2048;  // larger components come from the heap
  static constexpr std::size_t kChunk = 64 * 1024;

  void* allocate(std::size_t size) {
    std::lock_guard lock(mutex_);
    // Sizes round up to the next multiple of 16: 40 bytes gives (40 + 15) / 16 = 3, the class of
    // 48-byte blocks. release() repeats this sum, so it must be given the size that was allocated.
    SizeClass& c = classes_[(size + kGrain - 1) / kGrain];
    if (!c.free.empty()) {
      // The lowest freed block first: components freed together and made again lie in a row
      // again.
      std::pop_heap(c.free.begin(), c.free.end(), std::greater<>());
      void* p = c.free.back();
      c.free.pop_back();
      return p;
    }
    const std::size_t block = (size + kGrain - 1) / kGrain * kGrain;
    // A chunk's tail too short for one more block is left unused: 64 KiB holds 1365 blocks of 48
    // bytes, with 16 bytes over.
    if (c.next == nullptr || c.next + block > c.end) {
      // Chunks start on the grain: the heap's own alignment is only 8 bytes on some targets.
      chunks_.emplace_back(static_cast<std::byte*>(::operator new (std::max(kChunk, block), std::align_val_t{kGrain})));
      c.next = chunks_.back().get();
      c.end = c.next + std::max(kChunk, block);
    }
    void* p = c.next;
    c.next += block;
    return p;
  }
  void release(void* p, std::size_t size) {
    std::lock_guard lock(mutex_);
    std::vector<void*>& free = classes_[(size + kGrain - 1) / kGrain].free;
    free.push_back(p);
    // The same comparison as in allocate(), which makes this a min-heap; a different one here
    // would break the lowest-address-first order.
    std::push_heap(free.begin(), free.end(), std::greater<>());
  }

 private:
  struct SizeClass {
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    std::vector<void*> free;
  };
  std::mutex mutex_;
  SizeClass classes_[kLargest / kGrain + 1];
  struct ChunkFree {
    void operator()(std::byte* p) const noexcept { ::operator delete (p, std::align_val_t{kGrain}); }
  };
  std::vector<std::unique_ptr<std::byte, ChunkFree>> chunks_;
};

// Made once and never freed: components may outlive every other static object at exit.
ComponentPools& pools() {
  static ComponentPools* p = new ComponentPools;
  return *p;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  // operator delete repeats this test to tell where a block came from, so the two conditions must
  // stay the same.
  if (!kPooled || size > ComponentPools::kLargest) return ::operator new(size);
  static_assert(alignof(std::max_align_t) <= ComponentPools::kGrain);
  return pools().allocate(size);
}

// The destructor is virtual, so deleting through a Component pointer still passes the size of the
// real type, and the block returns to the class it came from.
void Component::operator delete(void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  if (!kPooled || size > ComponentPools::kLargest) {
    ::operator delete(p);
    return;
  }
  pools().release(p, size);
}

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::typeName() const {
  static const std::string unnamed = "Component";
  return type_ ? type_->name : unnamed;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

// The flag is a cached answer, so this must run after each change to started_, enabled_,
// destroyed_ or the object's active state.
void Component::refreshRunnable() { runnable_ = started_ && isActiveAndEnabled(); }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  refreshRunnable();
  // Switched on, it may be one whose start was waiting.
  if (e && gameObject_ && gameObject_->scene()) gameObject_->scene()->startsToCheck_ = true;
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return;
  if (e) {
    if (!awoken_) {
      awoken_ = true;
      awake();
    }
    // enabled_ is read again because awake() may have switched the component off; onEnable is then
    // skipped.
    if (!enabledState_ && enabled_) {
      // Set before the hook, so that a setEnabled(false) made inside onEnable finds it true and
      // runs the matching onDisable.
      enabledState_ = true;
      onEnable();
    }
  } else if (enabledState_) {
    enabledState_ = false;
    onDisable();
  }
}

// The owner and its scene are followed without a check, so this and the accessors built on it need
// a component attached to an object in a scene; a constructor is too early.
Services& Component::services() const { return gameObject_->scene()->services(); }
Time& Component::time() const { return services().time(); }
Input& Component::input() const { return services().input(); }
Log& Component::log() const { return services().log(); }
PrefsStore& Component::prefs() const { return services().prefs(); }
SceneManager& Component::scenes() const { return services().scenes(); }
Device& Component::device() const { return services().device(); }
// The audio layer leaves its service in a slot, which a host may leave empty.
Audio* Component::audio() const { return services().find<Audio>(); }

void Component::invoke(std::string_view method, float delaySeconds) {
  Services& s = services();
  // The scheduler gets a due time, not a delay: called at 12.0 with a delay of 1.5, it is handed
  // 13.5.
  s.scheduler().invoke(*this, method, s.time().timeExact() + delaySeconds);
}

void Component::cancelInvoke(std::string_view method) {
  // services() needs a scene, so on a component outside one this does nothing.
  if (gameObject_ && gameObject_->scene()) services().scheduler().cancelInvoke(*this, method);
}

bool Component::isInvoking(std::string_view method) const { return services().scheduler().isInvoking(*this, method); }

void Component::startRoutine(Routine routine) {
  Services& s = services();
  s.scheduler().startRoutine(*this, std::move(routine), s.time().timeExact());
}

void Component::stopAllRoutines() {
  if (gameObject_ && gameObject_->scene()) services().scheduler().stopRoutines(*this);
}

GameObject* Component::instantiate(const TemplateRef& tmpl, const Vector3& position, const Quaternion& rotation) {
  Services& s = services();
  // The active scene takes precedence; the component's own scene is used only when there is no
  // active one.
  Scene* target = s.scenes().activeScene() ? s.scenes().activeScene() : gameObject_->scene();
  return s.instantiate(*target, tmpl.name, position, rotation);
}

void Component::destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds <= 0.0f) {
    if (object.scene()) object.scene()->destroy(object);
    return;
  }
  // This path uses the calling component's services, so the caller must be in a scene, whereas the
  // immediate path above needs only the object's.
  services().scheduler().destroyLater(object, time().timeExact() + delaySeconds);
}

void Component::destroy(Component& component) {
  if (component.gameObject().scene()) component.gameObject().scene()->destroy(component);
}

}  // namespace sg
