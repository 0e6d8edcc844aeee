#pragma once
// A kept object tree that copies itself quickly: an object template is built from its file once,
// and every instance after is a copy of that tree. A copy has the names, tags, active flags,
// local poses, components (with their enabled flags) and the registered member fields of the
// original; references inside the tree point into the copy. Components outside the type
// registry are not copied.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"

namespace sg {

class Prototype {
 public:
  explicit Prototype(std::unique_ptr<GameObject> root);
  ~Prototype();
  Prototype(const Prototype&) = delete;
  Prototype& operator=(const Prototype&) = delete;

  // A detached copy of a live object and everything under it, as the engine copies a scene
  // object: references inside the tree point into the copy, others stay as they are. The copy
  // takes the original's world pose, since it has no parent of its own yet.
  static std::unique_ptr<GameObject> copyOf(const GameObject& original);

  const GameObject& root() const { return *root_; }
  // A detached copy, ready to be adopted by a scene.
  std::unique_ptr<GameObject> instantiate() const;
  // The copy's counterpart of `original` in `made` (what instantiate built, in order); nullptr
  // for an object outside the tree.
  Object* counterpart(const Object* original, const std::vector<Object*>& made) const;

 private:
  // Copies a tree that someone else owns (a live scene object).
  explicit Prototype(const GameObject& live);
  std::unique_ptr<GameObject> cloneNode(const GameObject& o, std::vector<Object*>& made) const;
  void index(const GameObject& o);

  std::unique_ptr<GameObject> owned_;
  const GameObject* root_;
  std::vector<const Object*> order_;  // objects and components, in the order a copy makes them
  std::vector<bool> isComponent_;
  std::unordered_map<uint64_t, std::size_t> ordinal_;
};

}  // namespace sg
