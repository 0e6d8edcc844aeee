/*
 * Closes each insufficient-coins popup on its confirm button: the popup is hidden, the click is
 * played and the panel named by returnToPanel is shown.
 */
#include "garage/unsufficent_coins.h"

#include "frontend/panels.h"
#include "platform/core/type_registry.h"

SG_COMPONENT(UnsufficentCoinsForPlayerselection) {
  using U = UnsufficentCoinsForPlayerselection;
  t.field("UnsufficentCoinsForPlayerselectionMenu", &U::UnsufficentCoinsForPlayerselectionMenu)
      .field("returnToPanel", &U::returnToPanel)
      .method("OnButtonClick", &U::OnButtonClick);
}

SG_COMPONENT(UnsufficentCoinsMenu) {
  using U = UnsufficentCoinsMenu;
  t.field("UnsufficentMenu", &U::UnsufficentMenu)
      .field("returnToPanel", &U::returnToPanel)
      .method("OnButtonClick", &U::OnButtonClick);
}

void UnsufficentCoinsForPlayerselection::OnButtonClick(const std::string& ButtonName) {
  // The comparison is case-sensitive: this popup answers to "ok" and the other to "Ok", so a
  // button's name must match its own popup exactly.
  if (ButtonName != "ok") return;
  menu::click();
  menu::show(UnsufficentCoinsForPlayerselectionMenu, false);
  menu::show(returnToPanel, true);
}

void UnsufficentCoinsMenu::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName != "Ok") return;
  menu::show(UnsufficentMenu, false);
  menu::click();
  menu::show(returnToPanel, true);
}
