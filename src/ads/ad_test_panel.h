#pragma once
// The ad test panel: one button per kind of advertisement, shown directly.
#include "platform/ads/second_network.h"
#include "platform/core/component.h"

class test : public sg::Component {
 public:
  // A developer's tool: the panel hides itself unless the developer setting is on.
  void awake() override;
  void interadmob();
  // Shows a loaded first-network video; requests none. It pays out to whichever requester asked
  // last.
  void rewardAdmob();
  void CallBaner();
  void pyloAds();
  void pyloReard();
  // Networks this build has no SDK for: nothing.
  void callIronRewarded() {}
  void CallIronInter() {}
  void CallApplovinInt() {}
  void CallApplovinRew() {}

 private:
  static void AdCallbackhanler(sg::ads::ShowResult result);
};
