/*
 * Files trigger objects by the grid cells their bounds cover and finds those overlapping a box.
 * Each object has a slot holding its bounds and cell range as last filed; the cells and the list
 * of large objects store slot numbers. Queries test these stored bounds, so a moved object is
 * found at its old place until it is updated. Results are appended to the caller's list, which is
 * not cleared first.
 */
#include "platform/physics_bullet/bullet_trigger_grid.h"

#include <algorithm>
#include <cmath>

namespace sg::bullet {

namespace {

int cellIndex(btScalar v, btScalar cell) {
  // Rounds down, not toward zero, so -0.1 falls in cell -1 and cell 0 is no wider than the others.
  const btScalar c = std::floor(v / cell);
  // Far-off or broken coordinates all land in the outermost cells.
  return static_cast<int>(std::clamp<btScalar>(c, -(1 << 20), (1 << 20) - 1));
}

// Fills the gap with the last entry, so removal shifts nothing but the order changes.
void eraseFrom(std::vector<uint32_t>& v, uint32_t slot) {
  const auto it = std::find(v.begin(), v.end(), slot);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

}  // namespace

TriggerGrid::Range TriggerGrid::cellsOf(const btVector3& lo, const btVector3& hi) {
  Range r;
  for (int a = 0; a < 3; ++a) {
    r.lo[a] = cellIndex(lo[a], kCell);
    r.hi[a] = cellIndex(hi[a], kCell);
  }
  return r;
}

// Moves each index from -2^20..2^20-1 to 0..2^21-1, so three fit in 63 bits and no two cells share
// a key.
uint64_t TriggerGrid::cellKey(int x, int y, int z) {
  auto part = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v + (1 << 20)) & 0x1FFFFFu); };
  return (part(x) << 42) | (part(y) << 21) | part(z);
}

void TriggerGrid::place(uint32_t slot) {
  Item& item = items_[slot];
  item.object->getCollisionShape()->getAabb(item.object->getWorldTransform(), item.lo, item.hi);
  item.cells = cellsOf(item.lo, item.hi);
  long long count = 1;
  for (int a = 0; a < 3; ++a) count *= item.cells.hi[a] - item.cells.lo[a] + 1;
  // Bounds from 1 to 31 m on every axis cover 4 x 4 x 4 = 64 cells and still go in the grid; up to
  // 33 m they cover 125 and go in the list.
  item.large = count > kMaxCells;
  if (item.large) {
    large_.push_back(slot);
    return;
  }
  for (int x = item.cells.lo[0]; x <= item.cells.hi[0]; ++x)
    for (int y = item.cells.lo[1]; y <= item.cells.hi[1]; ++y)
      for (int z = item.cells.lo[2]; z <= item.cells.hi[2]; ++z) cells_[cellKey(x, y, z)].push_back(slot);
}

// Works from the stored range, as the object may have moved since; so it must run before that
// range is overwritten or cleared.
void TriggerGrid::unplace(uint32_t slot) {
  const Item& item = items_[slot];
  if (item.large) {
    eraseFrom(large_, slot);
    return;
  }
  for (int x = item.cells.lo[0]; x <= item.cells.hi[0]; ++x)
    for (int y = item.cells.lo[1]; y <= item.cells.hi[1]; ++y)
      for (int z = item.cells.lo[2]; z <= item.cells.hi[2]; ++z) {
        const auto it = cells_.find(cellKey(x, y, z));
        if (it == cells_.end()) continue;
        eraseFrom(it->second, slot);
        // Dropping empty cells keeps the map's size equal to the number of filled cells, which a
        // query compares with its own range.
        if (it->second.empty()) cells_.erase(it);
      }
}

void TriggerGrid::insert(btCollisionObject* object) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(items_.size());
    items_.emplace_back();
  }
  items_[slot] = Item{};
  items_[slot].object = object;
  slotOf_[object] = slot;
  place(slot);
}

void TriggerGrid::update(btCollisionObject* object) {
  const auto it = slotOf_.find(object);
  if (it == slotOf_.end()) return;
  const uint32_t slot = it->second;
  Item& item = items_[slot];
  btVector3 lo, hi;
  object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
  const Range cells = cellsOf(lo, hi);
  // A large object is always filed again, which also lets it return to the cells once it has
  // shrunk.
  if (!item.large && std::equal(cells.lo, cells.lo + 3, item.cells.lo) &&
      std::equal(cells.hi, cells.hi + 3, item.cells.hi)) {
    item.lo = lo;  // same cells: only the bounds change
    item.hi = hi;
    return;
  }
  unplace(slot);
  place(slot);
}

void TriggerGrid::remove(btCollisionObject* object) {
  const auto it = slotOf_.find(object);
  if (it == slotOf_.end()) return;
  const uint32_t slot = it->second;
  unplace(slot);
  items_[slot] = Item{};
  free_.push_back(slot);
  slotOf_.erase(it);
}

bool TriggerGrid::contains(const btCollisionObject* object) const { return slotOf_.count(object) != 0; }

void TriggerGrid::queryUnordered(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out) const {
  // Freed slots count too, so this follows the most triggers held at once, not the present number.
  if (items_.size() > kFewSlots) {
    query(lo, hi, out);
    return;
  }
  for (const Item& item : items_)
    if (item.object != nullptr && overlaps(item, lo, hi)) out.push_back(item.object);
}

void TriggerGrid::query(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out) const {
  if (slotOf_.empty()) return;
  // Queries number themselves from 1, leaving 0 for slots not yet marked. The counter and marks
  // change even though the method is const, so two queries must not run on one grid at the same
  // time.
  if (++queries_ == 0) {  // the marks wrapped round: none may look as if this query set it
    for (const Item& item : items_) item.mark = 0;
    queries_ = 1;
  }
  const uint32_t mark = queries_;
  auto consider = [&](uint32_t slot) {
    const Item& item = items_[slot];
    if (item.mark == mark) return;
    // Marked before the bounds test, so an object spanning several cells is tested and reported at
    // most once.
    item.mark = mark;
    if (overlaps(item, lo, hi)) out.push_back(item.object);
  };
  for (uint32_t slot : large_) consider(slot);
  const Range r = cellsOf(lo, hi);
  long long count = 1;
  for (int a = 0; a < 3; ++a) count *= r.hi[a] - r.lo[a] + 1;
  // A box from 0 to 80 m on each axis spans 11 x 11 x 11 = 1331 cells; with 40 filled, walking
  // those 40 is less work.
  if (count > static_cast<long long>(cells_.size())) {
    // A box larger than the filled part of the grid: every filled cell is looked at instead.
    for (const auto& [key, slots] : cells_)
      for (uint32_t slot : slots) consider(slot);
    return;
  }
  for (int x = r.lo[0]; x <= r.hi[0]; ++x)
    for (int y = r.lo[1]; y <= r.hi[1]; ++y)
      for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
        const auto it = cells_.find(cellKey(x, y, z));
        if (it == cells_.end()) continue;
        for (uint32_t slot : it->second) consider(slot);
      }
}

}  // namespace sg::bullet
