// The outputs tried in turn: the first that opens plays, the window's switches reach them all,
// and a preferred output that is back is said so while another plays.
#include "platform/audio/output/output_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/output/fake_output.h"
#include "platform/audio/playout.h"

namespace ravnel {
namespace {

using Health = AudioOutput::Health;

class OutputListTest : public ::testing::Test {
 protected:
  // The list of `count` fakes, first preferred.
  OutputList& make(int count) {
    std::vector<std::unique_ptr<AudioOutput>> outputs;
    for (int i = 0; i < count; ++i) {
      auto output = std::make_unique<FakeOutput>(44100 + i);
      fakes_.push_back(output.get());
      outputs.push_back(std::move(output));
    }
    list_ = std::make_unique<OutputList>(std::move(outputs));
    return *list_;
  }
  FakeOutput& fake(int i) { return *fakes_[static_cast<std::size_t>(i)]; }

  Playout playout_{4096};
  std::vector<FakeOutput*> fakes_;
  std::unique_ptr<OutputList> list_;
};

struct OpenCase {
  const char* name;
  std::vector<std::string> refusals;  // one per output, "" for one that opens
  int opened;                         // the one that plays, -1 for none
  std::string reason;                 // what open() says
};

class OutputListOpens : public OutputListTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OutputListOpens, TheFirstThatOpensIsTheOnePlayed) {
  const OpenCase& c = GetParam();
  OutputList& list = make(static_cast<int>(c.refusals.size()));
  for (std::size_t i = 0; i < c.refusals.size(); ++i) fake(static_cast<int>(i)).refuseOpening(c.refusals[i]);
  EXPECT_EQ(list.open(44100, playout_), c.reason);
  EXPECT_EQ(list.isOpen(), c.opened >= 0);
  for (int i = 0; i < static_cast<int>(c.refusals.size()); ++i) {
    EXPECT_EQ(fake(i).isOpen(), i == c.opened) << "output " << i;
    EXPECT_EQ(fake(i).opens(), i == c.opened ? 1 : 0) << "output " << i;
  }
  if (c.opened >= 0) {
    EXPECT_EQ(list.rate(), 44100 + c.opened);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputListOpens,
    ::testing::Values(OpenCase{"FirstOpens", {"", ""}, 0, ""},
                      OpenCase{"FirstRefusesSecondOpens", {"no server", ""}, 1, ""},
                      OpenCase{"OnlyTheLastOpens", {"no server", "busy", ""}, 2, ""},
                      OpenCase{"NoneOpensTheLastReasonIsSaid", {"no server", "no card"}, -1, "no card"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputListTest, TheWindowsSwitchesReachEveryOutputSoTheNextOpenedStartsAsLastSaid) {
  OutputList& list = make(2);
  fake(0).refuseOpening("no server");
  ASSERT_EQ(list.open(44100, playout_), "");
  list.start();
  EXPECT_TRUE(fake(1).playing());

  // The preferred one can open again: it starts playing, as the window last said.
  list.close();
  fake(0).refuseOpening("");
  ASSERT_EQ(list.open(44100, playout_), "");
  EXPECT_TRUE(fake(0).playing());
  list.pause();
  EXPECT_FALSE(fake(0).playing());
}

TEST_F(OutputListTest, APreferredOutputBackWhileAnotherPlaysIsSaidOnceAsBack) {
  OutputList& list = make(2);
  fake(0).refuseOpening("no server");
  ASSERT_EQ(list.open(44100, playout_), "");
  EXPECT_EQ(list.health(), Health::Fine);
  fake(0).setHealth(Health::Back);
  EXPECT_EQ(list.health(), Health::Back);
  EXPECT_EQ(list.health(), Health::Fine);

  // The one in use speaks first: its loss is not hidden by the other's return.
  fake(0).setHealth(Health::Back);
  fake(1).setHealth(Health::Lost);
  EXPECT_EQ(list.health(), Health::Lost);
  EXPECT_FALSE(list.isOpen());
}

TEST_F(OutputListTest, WhatIsHeardIsTheOutputInUse) {
  OutputList& list = make(2);
  fake(0).refuseOpening("no server");
  ASSERT_EQ(list.open(44100, playout_), "");
  list.start();
  std::vector<float> frames(2 * 300, 0.5f);
  playout_.ring().push(frames.data(), 300);
  playout_.setOutputOn(true);
  ASSERT_GT(fake(1).play(300), 0u);
  EXPECT_EQ(list.heardFrame(), fake(1).heardFrame());
  EXPECT_GT(list.heardFrame(), 0u);
}

}  // namespace
}  // namespace ravnel
