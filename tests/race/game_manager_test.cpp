/*
 * Takes the race manager through spawning, contacts, finish and respawn in the loaded race scene,
 * and checks the vehicle, camera, popups, log and stored prefs. Prefs that matter at race start
 * are set before race(), which loads the scene anew. A test then puts trigger volumes around the
 * vehicle or calls the manager directly, and steps frames. One frame is one physics step of 0.02
 * s, so 50 frames make a second of unpaused play. Prefs and log carry over from one race() to the
 * next within a test, while the level and vehicle are replaced.
 */
#include "race/game_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ads/ad_caller.h"
#include "platform/audio/audio_source.h"
#include "platform/math/math_util.h"
#include "platform/scene3d/components.h"
#include "platform/ui/widgets.h"
#include "race/camera_rotator.h"
#include "race/race_test_support.h"
#include "race/track.h"

namespace {

using race_test::RaceFixture;

TEST_F(RaceFixture, RaceStartLoadsTheLevelWithItsEffectOffAndSpawnsTheVehicleAboveTheStart) {
  rt().prefs().setInt(keys::kGameCoin, 7);
  // No settling frames: the default 60 would let the vehicle land, and the height check below
  // needs it still close to its spawn height.
  race(3, 2, /*settleFrames=*/0);
  rt().frames(1);
  EXPECT_TRUE(rt().log().joined().find("Current Level: 3") != std::string::npos);
  ASSERT_NE(manager().track(), nullptr);
  EXPECT_EQ(manager().track()->name(), "Level 3");
  const Track* track = manager().track()->getComponent<Track>();
  ASSERT_NE(track, nullptr);
  ASSERT_NE(track->FireParticle.get(), nullptr);
  EXPECT_FALSE(track->FireParticle->activeSelf());
  EXPECT_EQ(manager().CoinText->text, "7");
  ASSERT_NE(vehicle(), nullptr);
  // Stored vehicle numbers start at 0 and the names at 1, so car 2 is Car3, while level 3 is
  // simply Level 3.
  EXPECT_EQ(vehicle()->name(), "Car3");
  // One unit above the start point; it has only just begun to fall.
  EXPECT_NEAR(vehicle()->transform().position().y, 1.0f, 0.02f);
  EXPECT_TRUE(vehicle()->getComponent<sg::KitCarController>()->canControl);
  EXPECT_EQ(camera().target.get(), vehicle());
}

TEST_F(RaceFixture, SpawnKeepsOnlyTheHeadingAndACheckpointAtTheOriginCountsAsNone) {
  race();
  sg::GameObject* start = manager().StartPoint.get();
  start->transform().setPosition({5, 0, 2});
  start->transform().setEulerAngles({20, 90, 10});
  const sg::Quaternion q = start->transform().rotation();
  // A new object sits at the origin, so a checkpoint is set and yet SpawnCar must still use the
  // start point: (5, 0, 2) raised by one gives (5, 1, 2).
  sg::GameObject* origin = rt().scenes().activeScene()->createObject("CheckPointAtOrigin");
  manager().CurrentCheckPoint = origin;
  // No frame runs between SpawnCar and the checks, so no fall has begun and the position can be
  // held to 1e-4.
  manager().SpawnCar();
  const sg::Vector3 p = vehicle()->transform().position();
  EXPECT_NEAR(p.x, 5.0f, 1e-4f);
  EXPECT_NEAR(p.y, 1.0f, 1e-4f);
  EXPECT_NEAR(p.z, 2.0f, 1e-4f);
  // Dropping x and z and normalizing again leaves only the turn about the vertical axis. With
  // pitch and roll present this need not equal the Euler yaw of 90, so the expected heading is
  // built from the quaternion.
  const sg::Quaternion want = sg::Quaternion(0, q.y, 0, q.w).normalized();
  EXPECT_LT(sg::angle(vehicle()->transform().rotation(), want), 0.01f);
  EXPECT_NEAR(vehicle()->transform().eulerAngles().x, 0.0f, 0.01f);

  // A real checkpoint: one unit above it, with its heading.
  origin->transform().setPosition({0, 2, 30});
  origin->transform().setEulerAngles({0, 45, 0});
  manager().SpawnCar();
  EXPECT_NEAR(vehicle()->transform().position().y, 3.0f, 1e-4f);
  EXPECT_NEAR(vehicle()->transform().position().z, 30.0f, 1e-4f);
  EXPECT_NEAR(vehicle()->transform().eulerAngles().y, 45.0f, 0.01f);
}

// What the vehicle driving into a volume does, by the volume's name and tag: the first matching
// rule wins and names compare case-sensitively.
struct ContactCase {
  const char* name;
  const char* tag;
  bool checkpoint;
  // Judged by the "Hit Finish Line" log entry.
  bool finish;
  int coins;
  // Expects both the game over popup and a kinematic, that is frozen, body.
  bool fail;
};

TEST_F(RaceFixture, ContactRulesFirstMatchWinsAndNamesAreCaseSensitive) {
  const ContactCase cases[] = {
      {"CheckPoint9", "Untagged", true, false, 0, false},
      {"CheckPoint Fire", "Untagged", true, false, 0, false},          // only a checkpoint
      {"coin timer CheckPoint", "FinishLine", true, false, 0, false},  // the checkpoint rule first
      {"coin timer 99", "FinishLine", false, true, 0, false},          // only the finish
      {"coin timer 99", "Untagged", false, false, 1, false},
      {"coin timer Fire", "Untagged", false, false, 1, false},  // a coin, not a fire
      {"checkpoint", "Untagged", false, false, 0, false},       // other case: nothing
      {"fire", "Untagged", false, false, 0, false},
      {"Coin Timer", "Untagged", false, false, 0, false},
      {"Fire", "Untagged", false, false, 0, true},
      {"BigFireWall", "Untagged", false, false, 0, true},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.tag);
    rt().prefs().setInt(keys::kGameCoin, 0);
    // Each case needs a new race, or a checkpoint or frozen body from the case before would decide
    // the result. The reload does not reset prefs or log, hence the coin reset above and the log
    // clear at the end of the loop.
    race();
    sg::GameObject* v = volumeAtVehicle(c.name, c.tag);
    rt().frames(2);
    // The pointer is only compared here, because a coin's volume is gone by now; it is followed
    // only in the checkpoint case, where the object is switched off but still exists.
    EXPECT_EQ(manager().CurrentCheckPoint.get() == v, c.checkpoint);
    if (c.checkpoint) {
      EXPECT_FALSE(v->activeSelf());
    }
    EXPECT_EQ(rt().log().joined().find("Hit Finish Line") != std::string::npos, c.finish);
    EXPECT_EQ(rt().prefs().getInt(keys::kGameCoin, 0), c.coins);
    if (c.coins > 0) {
      EXPECT_EQ(object(c.name), nullptr);  // the coin is gone
    }
    EXPECT_EQ(shown("HUD/GameOverMenu"), c.fail);
    EXPECT_EQ(body()->kinematic(), c.fail);
    rt().log().clear();
  }
}

TEST_F(RaceFixture, FireRaisesTheGameOverPopupOncePerFire) {
  race();
  volumeAtVehicle("Fire1");
  rt().frames(2);
  ASSERT_TRUE(shown("HUD/GameOverMenu"));
  sg::GameObject* carFire = vehicle()->findChild("CarFire");
  ASSERT_NE(carFire, nullptr);
  EXPECT_TRUE(carFire->getComponent<sg::ParticleSystem>()->isPlaying());
  // The popup closed, a second fire while the vehicle still burns: nothing.
  object("HUD/GameOverMenu")->setActive(false);
  volumeAtVehicle("Fire2");
  rt().frames(2);
  EXPECT_FALSE(shown("HUD/GameOverMenu"));
}

TEST_F(RaceFixture, AVehicleWithoutCarFireIgnoresFire) {
  race();
  // The child and its particles stay on the vehicle and only the name changes, which is enough to
  // make the fire rule do nothing: no popup and no freeze.
  vehicle()->findChild("CarFire")->setName("Exhaust");
  volumeAtVehicle("Fire1");
  rt().frames(2);
  EXPECT_FALSE(shown("HUD/GameOverMenu"));
  EXPECT_FALSE(body()->kinematic());
}

TEST_F(RaceFixture, EachCoinCountsOnceAndTheCountShowsAtTheNextRaceStart) {
  race();
  // The coin sound is a whole object: a sparkle's chime under it is copied with it.
  sg::GameObject* sound = object("Sounds/CoinSound");
  ASSERT_NE(sound, nullptr);
  sg::GameObject* sparkle = rt().scenes().activeScene()->createObject("Sparkle", sound);
  auto* chime = sparkle->addComponent<sg::AudioSource>();
  chime->clip = sg::AudioClip{"chime", 0.5f};
  chime->volume = 0.4f;
  volumeAtVehicle("coin timer A");
  volumeAtVehicle("coin timer B");
  rt().frames(3);
  // The vehicle stays inside both volumes for three frames, yet each coin adds just one.
  EXPECT_EQ(rt().prefs().getInt(keys::kGameCoin, 0), 2);
  EXPECT_EQ(manager().CoinText->text, "2");
  // The coin sound's copy plays and goes a second later.
  sg::GameObject* copy = object("CoinSound (Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->getComponent<sg::AudioSource>()->isPlaying());
  EXPECT_EQ(copy->getComponent<sg::AudioSource>()->clip.name, sound->getComponent<sg::AudioSource>()->clip.name);
  sg::GameObject* copiedSparkle = copy->findChild("Sparkle");
  ASSERT_NE(copiedSparkle, nullptr) << "the copy holds the sound object's children";
  const auto* copiedChime = copiedSparkle->getComponent<sg::AudioSource>();
  ASSERT_NE(copiedChime, nullptr);
  EXPECT_NE(copiedChime, chime);
  EXPECT_EQ(copiedChime->clip.name, "chime");
  EXPECT_FLOAT_EQ(copiedChime->volume, 0.4f);
  EXPECT_TRUE(copiedChime->isPlaying()) << "it plays as its object comes";
  // 60 frames are 1.2 s, enough to pass the copy's one second.
  rt().frames(60);
  EXPECT_EQ(object("CoinSound (Clone)"), nullptr);
  // The new race has a new label, so its 2 has to come from the stored count.
  race();
  EXPECT_EQ(manager().CoinText->text, "2");
}

TEST_F(RaceFixture, TheFinishKeepsControlFor2sThenFreezesAndCirclesThenRaisesThePopup5sLater) {
  race();
  // Despite its name, GameOver starts the finish sequence here, which ends in GameCompleteMenu and
  // not in GameOverMenu.
  manager().GameOver();
  rt().frames(99);  // 1.98 s
  EXPECT_FALSE(body()->kinematic());
  EXPECT_TRUE(camera().enabled());
  rt().frames(1);
  EXPECT_TRUE(body()->kinematic());
  EXPECT_FALSE(camera().enabled());
  sg::GameObject& cam = camera().gameObject();
  ASSERT_NE(cam.parent(), nullptr);
  EXPECT_EQ(cam.parent()->name(), "CameraPivot");
  const CameraRotator* rotator = cam.parent()->getComponent<CameraRotator>();
  ASSERT_NE(rotator, nullptr);
  EXPECT_FLOAT_EQ(rotator->speed, 3.0f);
  EXPECT_TRUE(manager().track()->getComponent<Track>()->FireParticle->activeSelf());
  EXPECT_TRUE(manager().GameComplete->isPlaying());
  // The fixed offset from the pivot is what makes the camera travel round a circle when only the
  // pivot turns.
  const sg::Vector3 local = cam.transform().localPosition();
  EXPECT_NEAR(local.x, -10.36f, 1e-4f);
  EXPECT_NEAR(local.y, 9.77f, 1e-4f);
  EXPECT_NEAR(local.z, 0.0f, 1e-4f);
  const float heading0 = cam.parent()->transform().eulerAngles().y;
  // At speed 3 the pivot turns 3 degrees in these 50 frames, so the speed is in degrees per
  // second, not per frame.
  rt().frames(50);  // one second of turning
  EXPECT_NEAR(cam.parent()->transform().eulerAngles().y - heading0, 3.0f, 0.01f);
  EXPECT_NEAR(cam.transform().eulerAngles().x, 29.0f, 0.01f);
  EXPECT_FALSE(shown("HUD/GameCompleteMenu"));
  rt().frames(199);  // 4.98 s after the freeze
  EXPECT_FALSE(shown("HUD/GameCompleteMenu"));
  rt().frames(1);
  EXPECT_TRUE(shown("HUD/GameCompleteMenu"));
  // The level's completion is stored along with the popup, but the selected level stays 1:
  // finishing alone does not move the player on.
  EXPECT_EQ(rt().prefs().getInt(keys::unlockLevel(1), 0), keys::kUnlockedMarker);
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedLevel, 0), 1);
  EXPECT_TRUE(shown("HUD/GameCompleteMenu/NextLevel"));
  // The frozen vehicle has not left the course.
  EXPECT_NE(vehicle(), nullptr);
}

TEST_F(RaceFixture, LeavingTheBoundsDestroysAndRespawnsAfter2sOfUnpausedPlay) {
  race();
  sg::GameObject* first = vehicle();
  // A new vehicle may take the old one's memory: it is told apart by its id.
  const sg::ObjectId firstId = first->id();
  // Lifted clear of the road: the contact with the world bounds ends.
  body()->setPosition(first->transform().position() + sg::Vector3(0, 3, 0));
  rt().frames(2);
  EXPECT_EQ(vehicle(), nullptr);
  EXPECT_TRUE(manager().GameOverSND->isPlaying());
  rt().frames(40);
  ui().OnClickPause();
  // 300 frames would be 6 s of play, three times the respawn delay, but none of it may count while
  // paused.
  rt().frames(300);
  EXPECT_EQ(vehicle(), nullptr);
  ui().OnClickResume();
  rt().frames(57);  // 1.98 s of play since the vehicle went
  EXPECT_EQ(vehicle(), nullptr);
  // The vehicle goes in the first or second frame, so 100 frames later is frame 101 or 102 of
  // play. The count so far is 2 + 40 + 57 = 99, and four more reach 103.
  rt().frames(4);
  ASSERT_NE(vehicle(), nullptr);
  EXPECT_NE(vehicle()->id(), firstId);
  // The tolerance is wider than in the spawn test because the new vehicle may already have fallen
  // for a few steps.
  EXPECT_NEAR(vehicle()->transform().position().y, 1.0f, 0.05f);
}

TEST_F(RaceFixture, AMissingLevelOrVehicleStartsTheFirstOnesWithOneLineEach) {
  race(6, 9);
  const std::string log = rt().log().joined();
  EXPECT_NE(log.find("no level template \"Level 6\"; starting \"Level 1\" instead"), std::string::npos);
  EXPECT_NE(log.find("no vehicle 9 in Car; starting vehicle 0 instead"), std::string::npos);
  EXPECT_EQ(manager().track()->name(), "Level 1");
  EXPECT_EQ(vehicle()->name(), "Car1");
  // The fallback level is also written back, so the stored 6 becomes 1.
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedLevel, 0), 1);
}

TEST_F(RaceFixture, TheMagnetPullsCoinsWithinItsReachAndEachCountsOnce) {
  // Level 0: no pull.
  race(1, 0, 30);
  EXPECT_FLOAT_EQ(manager().magnetRange(), 0.0f);
  // Set before the race is loaded, since the range is checked right after the new start.
  rt().prefs().setInt(keys::kMagnetPower, 2);
  race(1, 0, 30);
  EXPECT_FLOAT_EQ(manager().magnetRange(), 6.0f);
  // One of the level's coins within reach, one beyond it.
  const int before = rt().prefs().getInt(keys::kGameCoin, 0);
  sg::GameObject* near = nullptr;
  // Takes the first child; the far coin below is the child at index 1, so the two are different
  // coins.
  for (const auto& c : manager().track()->findChild("Coins")->children()) {
    if (near == nullptr) near = c.get();
  }
  ASSERT_NE(near, nullptr);
  const sg::Vector3 v = vehicle()->transform().position();
  // The offset is about 5.02 long (the root of 20.25 + 1 + 4), inside the reach of 6. The far
  // coin's is about 7.07, outside it.
  near->transform().setPosition(v + sg::Vector3(4.5f, 1, 2));
  sg::GameObject* far = manager().track()->findChild("Coins")->children()[1].get();
  far->transform().setPosition(v + sg::Vector3(-7, 1, 0));
  rt().frames(30);
  EXPECT_EQ(rt().prefs().getInt(keys::kGameCoin, 0), before + 1);
  // The far coin must not have moved at all, which rules out a weak pull beyond the reach as well
  // as a pickup.
  EXPECT_NEAR((far->transform().position() - (v + sg::Vector3(-7, 1, 0))).magnitude(), 0.0f, 1e-4f);
}

}  // namespace
