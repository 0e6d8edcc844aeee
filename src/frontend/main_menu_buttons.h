#pragma once
// The main menu's prompts and links: the privacy notice shown until it is accepted, the exit and
// rate prompts that the back key opens and closes, the more-games, rate and privacy-policy links,
// and the sound switch. more_game brings up the rate prompt by itself every few visits.
#include <string>

#include "platform/core/component.h"

class MainMenuButtons : public sg::Component {
 public:
  sg::Handle<sg::GameObject> ExistPanel;
  sg::Handle<sg::GameObject> RateUs;
  sg::Handle<sg::GameObject> GDPRPanel;
  // A prompt of this component counts as open: the next back-key release closes.
  bool ispanel = false;
  // Pictures of the sound switch, the object named "sound-ON".
  std::string soundon;
  std::string soundoff;

  void start() override;
  void update() override;

  void ClosePanel();
  void ExitApplication();
  void RateUsPanelOpen();
  void CloseGDPRPanel();
  void MoreGames();
  void RateUsLink();
  void PrivacyPolicyLink();
  // 2: sound on, 1: sound off, through the global listener volume; anything else: nothing.
  void SoundHandle(int no);
};

class more_game : public sg::Component {
 public:
  // Visits counted since the application started; never stored.
  static int counter;
  sg::Handle<sg::GameObject> RateusObj;

  void start() override;
  void Rate();
  void Later();
};
