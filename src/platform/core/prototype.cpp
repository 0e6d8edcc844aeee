/*
 * Copies an object tree in two passes over one numbering. Indexing a tree gives each object and
 * component an ordinal, parents before children. Cloning then walks in the same order, so the nth
 * entry made is the copy of the nth original. Registered fields are copied only after that, with
 * references translated through the shared ordinals.
 */
#include "platform/core/prototype.h"

#include "platform/core/type_registry.h"

namespace sg {

namespace {

uint64_t keyOf(const Object& o) {
  const ObjectId i = o.id();
  // Generation in the high half, index in the low: index 5 at generation 2 gives 8589934597, so a
  // reused index gets a new key.
  return (static_cast<uint64_t>(i.generation) << 32) | i.index;
}

struct CopyRemap final : ObjectRemap {
  const Prototype& proto;
  const std::vector<Object*>& made;
  CopyRemap(const Prototype& p, const std::vector<Object*>& m) : proto(p), made(m) {}
  Object* counterpart(const Object* original) const override {
    if (original == nullptr) return nullptr;
    Object* c = proto.counterpart(original, made);
    // A component of the tree that was not copied also has no counterpart, so references to it
    // keep pointing at the original.
    return c ? c : const_cast<Object*>(original);  // outside the tree: the same object
  }
};

}  // namespace

// The root must not be null, and owned_ has to be declared before root_, which reads it.
Prototype::Prototype(std::unique_ptr<GameObject> root) : owned_(std::move(root)), root_(owned_.get()) { index(*root_); }

Prototype::Prototype(const GameObject& live) : root_(&live) { index(live); }

Prototype::~Prototype() = default;

std::unique_ptr<GameObject> Prototype::copyOf(const GameObject& original) {
  const Prototype tree(original);
  std::unique_ptr<GameObject> copy = tree.instantiate();
  copy->transform().setPosition(original.transform().position());
  copy->transform().setRotation(original.transform().rotation());
  return copy;
}

// The order here (object, its components, then each child's subtree) must match cloneNode, or
// ordinals would name the wrong copies.
void Prototype::index(const GameObject& o) {
  ordinal_[keyOf(o)] = order_.size();
  order_.push_back(&o);
  isComponent_.push_back(false);
  for (const auto& c : o.components_) {
    ordinal_[keyOf(*c)] = order_.size();
    order_.push_back(c.get());
    isComponent_.push_back(true);
  }
  for (const auto& ch : o.children_) index(*ch);
}

Object* Prototype::counterpart(const Object* original, const std::vector<Object*>& made) const {
  const auto it = ordinal_.find(keyOf(*original));
  return it == ordinal_.end() || it->second >= made.size() ? nullptr : made[it->second];
}

std::unique_ptr<GameObject> Prototype::cloneNode(const GameObject& o, std::vector<Object*>& made) const {
  auto copy = std::make_unique<GameObject>(o.name_);
  copy->tag_ = o.tag_;
  copy->activeSelf_ = o.activeSelf_;
  copy->transform_.localPosition_ = o.transform_.localPosition_;
  copy->transform_.localRotation_ = o.transform_.localRotation_;
  copy->transform_.localScale_ = o.transform_.localScale_;
  made.push_back(copy.get());
  copy->components_.reserve(o.components_.size());
  for (const auto& c : o.components_) {
    const TypeInfo* type = c->type_;
    if (type == nullptr) {
      // The null holds the ordinal. With components A, B, C at 1, 2, 3 and B unregistered,
      // skipping it would put C's copy at 2, B's place.
      made.push_back(nullptr);
      continue;
    }
    std::unique_ptr<Component> n = type->factory();
    n->hooks_ = type->hooks;
    n->type_ = type;
    n->enabled_ = c->enabled_;
    n->gameObject_ = copy.get();
    made.push_back(n.get());
    copy->components_.push_back(std::move(n));
  }
  copy->children_.reserve(o.children_.size());
  for (const auto& ch : o.children_) {
    std::unique_ptr<GameObject> child = cloneNode(*ch, made);
    child->parent_ = copy.get();
    copy->children_.push_back(std::move(child));
  }
  return copy;
}

std::unique_ptr<GameObject> Prototype::instantiate() const {
  std::vector<Object*> made;
  made.reserve(order_.size());
  std::unique_ptr<GameObject> root = cloneNode(*root_, made);
  // Field values once every object of the copy exists, so references find their counterparts.
  const CopyRemap remap(*this, made);
  for (std::size_t k = 0; k < order_.size(); ++k) {
    // The flag is what makes the casts below valid, as order_ mixes objects and components.
    if (!isComponent_[k] || made[k] == nullptr) continue;
    auto* dst = static_cast<Component*>(made[k]);
    const auto* src = static_cast<const Component*>(order_[k]);
    for (const FieldInfo& f : dst->type_->fields)
      if (!f.isStatic && f.copy) f.copy(dst, src, remap);
  }
  return root;
}

}  // namespace sg
