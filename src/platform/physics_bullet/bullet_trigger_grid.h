#pragma once
// Private to the Bullet backend: where the trigger volumes are, for the queries that look for
// them near a body or along a ray. A uniform grid of cells in a hash map: putting a trigger in,
// moving it or taking it out touches only the few cells it covers, and a query only the cells of
// its box, however many triggers the level holds. (Bullet's own tree of boxes is rebalanced as its
// world steps; a world that is only queried keeps no balance, and coins put in one after another
// along a row grow it into a list that every insertion and query walks.)
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sg::bullet {

class TriggerGrid {
 public:
  // Puts an object in at its current bounds; it must not be in yet.
  void insert(btCollisionObject* object);
  // After the object moved or changed shape.
  void update(btCollisionObject* object);
  void remove(btCollisionObject* object);
  bool contains(const btCollisionObject* object) const;
  std::size_t size() const { return slotOf_.size(); }

  // Every object whose bounds overlap [lo, hi], once each.
  void query(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out) const;
  // The same objects in no particular order: a level's handful of gates is looked at directly,
  // without the cells' hashing, so a body far from all of them costs a few box tests.
  void queryUnordered(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out) const;

 private:
  // Cells are this many metres on a side: a coin or a gate covers one to four of them, and a
  // car's sweep in a step about as many.
  static constexpr btScalar kCell = 8;
  // An object covering more cells than this (a volume around a whole course) is kept in a list
  // of its own, looked at by every query.
  static constexpr int kMaxCells = 64;
  // Up to this many slots, an unordered query walks the slots instead of the cells.
  static constexpr std::size_t kFewSlots = 16;

  struct Range {
    int lo[3], hi[3];
  };
  struct Item {
    btCollisionObject* object = nullptr;
    btVector3 lo, hi;
    Range cells{};
    bool large = false;
    mutable uint32_t mark = 0;  // the last query that reported it
  };

  static bool overlaps(const Item& item, const btVector3& lo, const btVector3& hi) {
    return !(item.lo.x() > hi.x() || item.hi.x() < lo.x() || item.lo.y() > hi.y() || item.hi.y() < lo.y() ||
             item.lo.z() > hi.z() || item.hi.z() < lo.z());
  }
  static Range cellsOf(const btVector3& lo, const btVector3& hi);
  static uint64_t cellKey(int x, int y, int z);
  void place(uint32_t slot);
  void unplace(uint32_t slot);

  std::vector<Item> items_;
  std::vector<uint32_t> free_;
  std::unordered_map<const btCollisionObject*, uint32_t> slotOf_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
  std::vector<uint32_t> large_;
  mutable uint32_t queries_ = 0;
};

}  // namespace sg::bullet
