// Calls made off the window's thread: results in the order asked, a late one giving up its turn,
// and nothing taken in once the owner is gone.
#include "platform/qt/outside_calls.h"

#include <QTest>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ravnel::testing {
namespace {

using namespace std::chrono_literals;

class OutsideCallsTest : public ::testing::Test {
 protected:
  // A call that answers `word` once `gate` opens.
  OutsideCalls::Call answering(std::string word, std::shared_future<void> gate) {
    return [this, word, gate]() -> OutsideCalls::TakeIn {
      gate.wait();
      return [this, word] { taken.push_back(word); };
    };
  }
  std::vector<std::string> taken;
};

TEST_F(OutsideCallsTest, ResultsAreTakenInInTheOrderAskedWhateverOrderTheyCome) {
  OutsideCalls calls(10s);
  std::promise<void> first;
  calls.start(answering("first", first.get_future().share()));
  std::promise<void> open;
  open.set_value();
  calls.start(answering("second", open.get_future().share()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.waitingForTheirTurn() == 1; }, 5000)) << "the second answered";
  EXPECT_EQ(taken, std::vector<std::string>{}) << "the second waits for the first";
  first.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.pending() == 0; }, 5000));
  EXPECT_EQ(taken, (std::vector<std::string>{"first", "second"}));
}

TEST_F(OutsideCallsTest, ACallThatDoesNotAnswerInTimeIsReportedAndNoLongerHoldsTheOthers) {
  OutsideCalls calls(100ms);
  std::promise<void> stuck;
  calls.start(answering("stuck", stuck.get_future().share()), [this] { taken.push_back("late"); });
  std::promise<void> open;
  open.set_value();
  calls.start(answering("next", open.get_future().share()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.pending() == 1; }, 5000));
  EXPECT_EQ(taken, (std::vector<std::string>{"late", "next"}));
  stuck.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.pending() == 0; }, 5000));
  EXPECT_EQ(taken, (std::vector<std::string>{"late", "next", "stuck"}));
}

// Set when the last copy of a result is gone: run, or dropped unrun.
struct LetGo {
  explicit LetGo(std::shared_ptr<std::promise<void>> told) : told(std::move(told)) {}
  ~LetGo() { told->set_value(); }
  std::shared_ptr<std::promise<void>> told;
};

TEST_F(OutsideCallsTest, AResultThatComesAfterTheOwnerIsGoneIsDropped) {
  std::promise<void> stuck;
  auto letGo = std::make_shared<std::promise<void>>();
  std::future<void> gone = letGo->get_future();
  {
    OutsideCalls calls(10s);
    calls.start([gate = stuck.get_future().share(), letGo, this]() -> OutsideCalls::TakeIn {
      gate.wait();
      return [this, last = std::make_shared<LetGo>(letGo)] { taken.push_back("too late"); };
    });
  }
  stuck.set_value();
  // The result is let go; had it been taken in, it would have run before that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.wait_for(0s) == std::future_status::ready; }, 5000));
  EXPECT_EQ(taken, std::vector<std::string>{});
}

TEST_F(OutsideCallsTest, ACallThatIsGettingOnKeepsItsTurnAndAStuckOneGivesItUp) {
  OutsideCalls calls(50ms);
  std::promise<void> slow;
  int looks = 0;
  // Getting on for three patiences, then stuck.
  calls.start(
      answering("slow", slow.get_future().share()), [this] { taken.push_back("late"); }, [&] { return ++looks < 4; });
  std::promise<void> open;
  open.set_value();
  calls.start(answering("next", open.get_future().share()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.pending() == 1; }, 5000));
  EXPECT_EQ(looks, 4);
  EXPECT_EQ(taken, (std::vector<std::string>{"late", "next"}));
  slow.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.pending() == 0; }, 5000));
  EXPECT_EQ(taken, (std::vector<std::string>{"late", "next", "slow"}));
}

TEST_F(OutsideCallsTest, ALaterResultComesOutsideTheTurnsWhileTheOwnerLives) {
  auto calls = std::make_unique<OutsideCalls>(10s);
  std::promise<void> first;
  calls->start(answering("first", first.get_future().share()));
  const OutsideCalls::Later later = calls->later();
  std::thread([later, this] { later([this] { taken.push_back("later"); }); }).join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.empty(); }, 5000));
  EXPECT_EQ(taken, std::vector<std::string>{"later"});
  calls.reset();
  auto letGo = std::make_shared<std::promise<void>>();
  std::future<void> gone = letGo->get_future();
  std::thread([later, this, letGo] {
    later([this, last = std::make_shared<LetGo>(letGo)] { taken.push_back("too late"); });
  }).join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.wait_for(0s) == std::future_status::ready; }, 5000));
  EXPECT_EQ(taken, std::vector<std::string>{"later"});
  first.set_value();
}

}  // namespace
}  // namespace ravnel::testing
