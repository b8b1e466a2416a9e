// The player's claim on a private session bus: one holder whatever the timing, an answer to a
// second start while the holder's window is busy, and files reaching the window in order.
#include "form_fixture.h"

#include "app/window_media_controls.h"
#include "platform/qt/player_handover.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QLabel>
#include <QUrl>

#include <chrono>
#include <future>

namespace ravnel::testing {
namespace {

using namespace std::chrono_literals;

class PlayerClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!privateBus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
    ASSERT_FALSE(privateBus.address().isEmpty()) << "dbus-daemon did not say where it listens";
    for (const char* name : {"ravnel-claim-a", "ravnel-claim-b", "ravnel-claim-c"}) {
      buses.push_back(std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), name)));
      ASSERT_TRUE(buses.back()->isConnected());
    }
  }
  void TearDown() override {
    buses.clear();
    for (const char* name : {"ravnel-claim-a", "ravnel-claim-b", "ravnel-claim-c"})
      QDBusConnection::disconnectFromBus(name);
  }

  // A second start's hand-over, made from a thread of its own while this one runs no events.
  std::future<Handover> handOverFrom(QDBusConnection& bus, QStringList uris) {
    return std::async(std::launch::async, [&bus, uris] { return handToRunningPlayer(bus, uris, 5s); });
  }

  PrivateBus privateBus;
  std::vector<std::unique_ptr<QDBusConnection>> buses;
};

TEST_F(PlayerClaimTest, OnlyOneClaimHoldsTheNameAndAnotherTakesItOnceItIsGivenUp) {
  PlayerClaim first(*buses[0]);
  PlayerClaim second(*buses[1]);
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(second.held());
  EXPECT_FALSE(second.claim());
  first.release();
  EXPECT_FALSE(first.held());
  EXPECT_TRUE(second.claim());
}

TEST_F(PlayerClaimTest, AHolderAnswersASecondStartWhileItsWindowIsBusy) {
  PlayerClaim holder(*buses[0]);
  ASSERT_TRUE(holder.held());
  std::vector<QStringList> opened;
  holder.setReceiver([&](const QStringList& uris) { opened.push_back(uris); }, [] {});
  // This thread runs no events until the second start has its answer, as a player still building
  // its window, or busy, runs none.
  std::future<Handover> handed = handOverFrom(*buses[1], {"file:///a.mp3"});
  ASSERT_EQ(handed.wait_for(30s), std::future_status::ready) << "the hand-over never returned";
  EXPECT_EQ(handed.get(), Handover::Taken);
  EXPECT_TRUE(opened.empty()) << "taken in inside the call, not on the window's own turn";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 10000));
  EXPECT_EQ(opened.front(), QStringList{"file:///a.mp3"});
}

TEST_F(PlayerClaimTest, WhatComesBeforeTheWindowWaitsForItInTheOrderItCame) {
  PlayerClaim holder(*buses[0]);
  ASSERT_TRUE(holder.held());
  ASSERT_EQ(handOverFrom(*buses[1], {"file:///a.mp3"}).get(), Handover::Taken);
  ASSERT_EQ(handOverFrom(*buses[2], {}).get(), Handover::Taken);  // without files: come forward
  ASSERT_EQ(handOverFrom(*buses[1], {"file:///b.mp3", "file:///c.mp3"}).get(), Handover::Taken);
  // All three are on this thread's queue once a later call, posted after them, has run.
  bool drained = false;
  QMetaObject::invokeMethod(
      &holder, [&] { drained = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drained; }, 10000));

  std::vector<QStringList> opened;
  int raised = 0;
  holder.setReceiver([&](const QStringList& uris) { opened.push_back(uris); }, [&] { ++raised; });
  EXPECT_EQ(opened, (std::vector<QStringList>{{"file:///a.mp3"}, {"file:///b.mp3", "file:///c.mp3"}}));
  EXPECT_EQ(raised, 1);
}

TEST_F(PlayerClaimTest, AStartFindsNoPlayerWhenNobodyHoldsTheName) {
  EXPECT_EQ(handToRunningPlayer(*buses[1], {"file:///a.mp3"}, 5s), Handover::NoPlayer);
  PlayerClaim gone(*buses[0]);
  ASSERT_TRUE(gone.held());
  gone.release();
  EXPECT_EQ(handToRunningPlayer(*buses[1], {}, 5s), Handover::NoPlayer);
}

// As the program wires it: files handed to the holder reach the window's playlist and play.
class ClaimedWindowTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    if (!privateBus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
    ASSERT_FALSE(privateBus.address().isEmpty()) << "dbus-daemon did not say where it listens";
    serviceBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), "ravnel-held"));
    clientBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), "ravnel-start"));
    ASSERT_TRUE(serviceBus->isConnected() && clientBus->isConnected());
  }
  void TearDown() override {
    serviceBus.reset();
    clientBus.reset();
    QDBusConnection::disconnectFromBus("ravnel-held");
    QDBusConnection::disconnectFromBus("ravnel-start");
    FormTest::TearDown();
  }

  PrivateBus privateBus;
  std::unique_ptr<QDBusConnection> serviceBus, clientBus;
};

TEST_F(ClaimedWindowTest, FilesHandedToTheRunningPlayerAreAddedAndPlayed) {
  Form1& window = open();
  WindowMediaControls controls(window);
  PlayerClaim claim(*serviceBus);
  ASSERT_TRUE(claim.held());
  claim.setReceiver([&](const QStringList& uris) { controls.openUris(uris); }, [&] { controls.raise(); });
  const std::string good = std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3";
  const std::string text = std::string(RAVNEL_FIXTURES) + "/broken-text.mp3";
  const QStringList uris = {QUrl::fromLocalFile(QString::fromStdString(text)).toString(),
                            QUrl::fromLocalFile(QString::fromStdString(good)).toString()};
  EXPECT_EQ(handToRunningPlayer(*clientBus, uris, 5s), Handover::Taken);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.playlist().List9.count() == 1; }, 10000));
  EXPECT_EQ(window.playlist().Path1.rows().back(), good);
  EXPECT_EQ(player.fileName(), good);
  EXPECT_EQ(window.findChild<QLabel*>("status")->toolTip().toStdString(),
            "Cannot open broken-text.mp3: not an MP3 file");
}

}  // namespace
}  // namespace ravnel::testing
