// Calls made off the window's thread: results in the order asked, a late one giving up its turn,
// and nothing taken in once the owner is gone.
#include "platform/qt/outside_calls.h"

#include <QTest>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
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
  QTest::qWait(50);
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

TEST_F(OutsideCallsTest, AResultThatComesAfterTheOwnerIsGoneIsDropped) {
  std::promise<void> stuck;
  auto answered = std::make_shared<std::promise<void>>();
  std::future<void> returned = answered->get_future();
  {
    OutsideCalls calls(10s);
    calls.start([gate = stuck.get_future().share(), answered, this]() -> OutsideCalls::TakeIn {
      gate.wait();
      answered->set_value();
      return [this] { taken.push_back("too late"); };
    });
  }
  stuck.set_value();
  ASSERT_EQ(returned.wait_for(5s), std::future_status::ready);
  QTest::qWait(50);
  EXPECT_EQ(taken, std::vector<std::string>{});
}

}  // namespace
}  // namespace ravnel::testing
