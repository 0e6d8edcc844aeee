/*
 * Exercises a notification whose listeners are each tied to an owner object. Raising calls them in
 * the order they were added, skips those whose owner has died, and leaves listeners added
 * meanwhile for the next raise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/notification.h"

namespace {

struct Owner : sg::Object {};

TEST(Notification, CallsLiveListenersInOrderAndDropsThoseWhoseOwnerIsGone) {
  sg::Notification<const std::string&> n;
  std::vector<std::string> heard;
  auto a = std::make_unique<Owner>();
  auto b = std::make_unique<Owner>();
  n.add(*a, [&](const std::string& s) { heard.push_back("a:" + s); });
  n.add(*b, [&](const std::string& s) { heard.push_back("b:" + s); });
  EXPECT_EQ(n.listenerCount(), 2u);
  n.raise("Left");
  b.reset();
  EXPECT_EQ(n.listenerCount(), 1u);
  n.raise("Right");
  a.reset();
  EXPECT_FALSE(n.hasListeners());
  n.raise("Booster");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:Left", "b:Left", "a:Right"}));
}

TEST(Notification, RemoveDropsEveryListenerOfThatOwnerOnly) {
  sg::Notification<> n;
  int calls = 0;
  Owner a, b;
  n.add(a, [&] { calls += 1; });
  n.add(a, [&] { calls += 10; });
  // The weights 1, 10 and 100 show which listeners ran: a leftover one of the first owner would
  // give 101 or 110.
  n.add(b, [&] { calls += 100; });
  n.remove(a);
  n.raise();
  EXPECT_EQ(calls, 100);
}

TEST(Notification, AListenerThatDestroysAnotherOwnerStopsItsCallWithinTheSameRaise) {
  sg::Notification<> n;
  auto victim = std::make_unique<Owner>();
  Owner killer;
  bool victimCalled = false;
  // Added first so that it runs before the victim's listener, whose owner is then already gone
  // when its turn comes.
  n.add(killer, [&] { victim.reset(); });
  n.add(*victim, [&] { victimCalled = true; });
  n.raise();
  EXPECT_FALSE(victimCalled);
}

TEST(Notification, ListenersAddedDuringARaiseHearTheNextOne) {
  sg::Notification<> n;
  Owner o;
  int late = 0;
  // Each raise adds one more inner listener. The second raise calls only the one added by the
  // first, hence a count of 1, not 2.
  n.add(o, [&] { n.add(o, [&] { ++late; }); });
  n.raise();
  EXPECT_EQ(late, 0);
  n.raise();
  EXPECT_EQ(late, 1);
}

}  // namespace
