/*
 * Opens the level buttons whose unlock key holds the marker; the others get no listener here, so a
 * locked one starts nothing. start() makes this pass, and reads the unlock keys only then. A click
 * goes from the listener through positionOf to OnClickLevel, which stores the level number before
 * asking for the race scene.
 */
#include "garage/select_level.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"
#include "progress/prefs_keys.h"

SG_COMPONENT(SelectLevel) {
  t.field("Level", &SelectLevel::Level)
      .field("BtnClick", &SelectLevel::BtnClick)
      .method("OnClickBackBtn", &SelectLevel::OnClickBackBtn);
}

namespace {
sg::GameObject* directChild(const sg::GameObject& parent, std::string_view name) {
  for (const auto& c : parent.children())
    if (c->name() == name) return c.get();
  return nullptr;
}
}  // namespace

// Compares object identity, so an object listed at positions 1 and 4 gives 1; an unlisted one
// gives -1.
int SelectLevel::positionOf(const sg::GameObject* button) const {
  for (std::size_t k = 0; k < Level.size(); ++k)
    if (Level[k].get() == button) return static_cast<int>(k);
  return -1;
}

void SelectLevel::start() {
  // Seeds the first level's key before the loop reads it; otherwise a new player would find no
  // level open.
  if (!prefs().hasKey(keys::unlockLevel(0))) prefs().setInt(keys::unlockLevel(0), keys::kUnlockedMarker);
  for (std::size_t k = 0; k < Level.size(); ++k) {
    sg::GameObject* entry = Level[k].get();
    if (entry == nullptr) continue;
    // A button listed twice is looked at twice, by its first position each time: it gets a
    // listener per listing, and each one chooses that first position.
    if (prefs().getInt(keys::unlockLevel(positionOf(entry)), 0) != keys::kUnlockedMarker) continue;
    if (sg::GameObject* cover = directChild(*entry, "Level"))
      cover->setActive(false);
    else
      log().line("SelectLevel: level button \"" + entry->name() + "\" has no lock cover \"Level\"");
    sg::Button* button = entry->getComponent<sg::Button>();
    if (button == nullptr) {
      log().line("SelectLevel: level entry \"" + entry->name() + "\" has no button");
      continue;
    }
    // The listener keeps a handle and looks the position up at click time; a button no longer in
    // the list gives -1 and chooses nothing.
    const sg::Handle<sg::GameObject> self(entry);
    button->addListener(*this, [this, self] {
      const int at = positionOf(self.get());
      if (at >= 0) OnClickLevel(at);
    });
  }
}

void SelectLevel::OnClickLevel(int LevelNo) {
  log().line("Button Id: " + std::to_string(LevelNo));
  // Positions count from 0 and stored levels from 1: position 2 stores 3.
  prefs().setInt(keys::kSelectedLevel, LevelNo + 1);
  scenes().loadScene("GamePlay");
  click();
}

void SelectLevel::OnClickBackBtn() {
  scenes().loadScene("CarSelection");
  click();
}

void SelectLevel::click() {
  if (sg::AudioSource* s = BtnClick.get()) s->play();
}
