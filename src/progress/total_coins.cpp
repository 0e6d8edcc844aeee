/*
 * Keeps the coin balance in the preferences store and mirrors it in totalCoins and a text label.
 * Adding and subtracting start from the stored balance, not from the mirror, write back the
 * clamped sum and then call UpdateCoins to refresh both copies.
 */
#include "progress/total_coins.h"

#include <climits>

#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"

sg::Handle<TotalCoins> TotalCoins::Static;

SG_COMPONENT(TotalCoins) {
  t.staticField("Static", &TotalCoins::Static)
      .field("TotalCoinstext", &TotalCoins::TotalCoinstext)
      .field("totalCoins", &TotalCoins::totalCoins)
      .method("UpdateCoins", &TotalCoins::UpdateCoins)
      .method("AddCoins", &TotalCoins::AddCoins)
      .method("SubtractCoins", &TotalCoins::SubtractCoins)
      .method("ClearCoins", &TotalCoins::ClearCoins);
}

namespace progress {
// The sum is formed in long long so that it can pass the int range before it is clamped:
// 2147483000 plus 10000 gives 2147483647.
int saturatedAdd(int balance, long long delta) {
  const long long sum = static_cast<long long>(balance) + delta;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}
}  // namespace progress

void TotalCoins::start() {
  UpdateCoins();
  // The handle is set only here, so it does not refer to this object before start() has run.
  Static = this;
}

void TotalCoins::update() {
  // Development keys of a hardware keyboard; dead unless the developer setting is on, so a
  // player's stray key never touches the save.
  if (!services().settings().developerMode()) return;
  if (input().getKeyDown(sg::Key::P)) AddCoins(10000);
  if (input().getKeyDown(sg::Key::Q)) ClearCoins();
}

void TotalCoins::UpdateCoins() {
  totalCoins = prefs().getInt(keys::kTotalCoins, 0);
  if (sg::Text* label = TotalCoinstext.get()) label->text = std::to_string(totalCoins);
}

void TotalCoins::AddCoins(int AddingCoins) {
  prefs().setInt(keys::kTotalCoins, progress::saturatedAdd(prefs().getInt(keys::kTotalCoins, 0), AddingCoins));
  UpdateCoins();
}

// The amount is widened before it is negated, since the negative of INT_MIN does not fit an int.
void TotalCoins::SubtractCoins(int SubtractingCoins) {
  // No floor: the caller checks the price first.
  prefs().setInt(keys::kTotalCoins, progress::saturatedAdd(prefs().getInt(keys::kTotalCoins, 0),
                                                           -static_cast<long long>(SubtractingCoins)));
  UpdateCoins();
}

int TotalCoins::getCoinCount() { return prefs().getInt(keys::kTotalCoins, 0); }

// Empties the whole preferences store, so every other saved key goes with the coins.
void TotalCoins::ClearCoins() { prefs().deleteAll(); }
