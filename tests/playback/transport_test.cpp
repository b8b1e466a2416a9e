// The transport without a window: each case sets up a playlist, the row playing and the player,
// gives the transport a few commands, and checks what the player was asked, the row playing and
// the playlist's selection.
#include "playback/transport.h"

#include "fakes/fake_player.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ravnel::testing {
namespace {

using PlayState = MediaPlayer::PlayState;

enum class Do { Enter, End, Fail, Next, Previous, Row, Play, Pause, Toggle, Stop, Delete };

struct Act {
  Do what;
  int row = 0;  // for Row
};

constexpr int kNone = StringList::kNoRow;

struct TransportCase {
  const char* name;
  int rows;         // r0.mp3 … in /m
  int current;      // List9's current row, or kNone
  int32_t playing;  // PlayingIndex before
  PlayState state;  // the player's; Stopped with nothing loaded unless `loaded`
  bool loaded;      // a file was given before
  std::vector<Act> acts;
  std::vector<std::string> calls;  // what the player is asked, in order
  int32_t playingAfter;
  int currentAfter;
  int rowsAfter = -1;  // -1: as many as before
};

void PrintTo(const TransportCase& c, std::ostream* out) { *out << c.name; }

std::string path(int row) { return "/m/r" + std::to_string(row) + ".mp3"; }

// The player's calls for the play routine starting each row.
std::vector<std::string> starts(std::initializer_list<int> rows) {
  std::vector<std::string> calls;
  for (const int row : rows) {
    calls.push_back("position 0");
    calls.push_back("file " + path(row));
  }
  return calls;
}

class TransportTable : public ::testing::TestWithParam<TransportCase> {};

TEST_P(TransportTable, DrivesThePlayerAndKeepsThePlayingRow) {
  const TransportCase& c = GetParam();
  PlaylistColumns playlist;
  for (int r = 0; r < c.rows; ++r) playlist.append("r" + std::to_string(r) + ".mp3", path(r), "/m");
  playlist.List9.setCurrentRow(c.current);
  FakePlayer player;
  if (c.loaded) {
    player.setFileName("/m/earlier.mp3");
    player.calls.clear();
  }
  player.state = c.state;
  int32_t playingIndex = c.playing;
  Transport transport(playlist, player, playingIndex);

  for (const Act& act : c.acts) {
    switch (act.what) {
      case Do::Enter:
        transport.playCurrentRow();
        break;
      case Do::End:
        transport.endOfStream();
        break;
      case Do::Fail:
        transport.openFailed();
        break;
      case Do::Next:
        transport.next();
        break;
      case Do::Previous:
        transport.previous();
        break;
      case Do::Row:
        transport.playRow(act.row);
        break;
      case Do::Play:
        transport.play();
        break;
      case Do::Pause:
        transport.pause();
        break;
      case Do::Toggle:
        transport.togglePlayPause();
        break;
      case Do::Stop:
        transport.stopAndRewind();
        break;
      case Do::Delete:
        transport.removeSelectedRow();
        break;
    }
  }

  EXPECT_EQ(player.calls, c.calls);
  EXPECT_EQ(playingIndex, c.playingAfter);
  EXPECT_EQ(playlist.List9.currentRow(), c.currentAfter);
  EXPECT_EQ(playlist.count(), c.rowsAfter < 0 ? c.rows : c.rowsAfter);
}

const Act kEnter{Do::Enter};
const Act kEnd{Do::End};
const Act kFail{Do::Fail};  // the player could not open the file it was given last
const Act kNext{Do::Next};
const Act kPrevious{Do::Previous};
const Act kDelete{Do::Delete};
constexpr PlayState kStopped = PlayState::Stopped;
constexpr PlayState kPlaying = PlayState::Playing;
constexpr PlayState kPaused = PlayState::Paused;

INSTANTIATE_TEST_SUITE_P(
    Playlist, TransportTable,
    ::testing::Values(
        // Enter, or a double-click: the play routine.
        TransportCase{"EnterPlaysTheCurrentRow", 3, 1, 0, kStopped, false, {kEnter}, starts({1}), 1, 1},
        TransportCase{"EnterWithNoCurrentRowPlaysTheFirst", 3, kNone, 2, kStopped, false, {kEnter}, starts({0}), 0, 0},
        TransportCase{"EnterOnAnEmptyPlaylistDoesNothing", 0, kNone, 4, kStopped, false, {kEnter}, {}, 4, kNone},
        // The end of a file: the next row, the first after the last, or rest.
        TransportCase{"EndPlaysTheNextRow", 3, 0, 0, kPlaying, true, {kEnd}, starts({1}), 1, 1},
        TransportCase{"EndOfTheLastRowPlaysTheFirst", 3, 2, 2, kPlaying, true, {kEnd}, starts({0}), 0, 0},
        TransportCase{"EndOfTheOnlyRowPlaysItAgain", 1, 0, 0, kPlaying, true, {kEnd, kEnd}, starts({0, 0}), 0, 0},
        TransportCase{"EndGoesOnFromThePlayingRowNotTheSelection", 4, 0, 2, kPlaying, true, {kEnd}, starts({3}), 3, 3},
        TransportCase{
            "EndRestsWhenThePlayingLastRowWasRemoved", 3, 2, 2, kPlaying, true, {kDelete, kEnd}, {}, 2, kNone, 2},
        // r1 played as row 1, is row 0 after r0 went; the stored 1 leads past the end, to row 0: r1 again.
        TransportCase{"EndGoesByTheStoredRowAfterARemovalAbove",
                      3,
                      0,
                      1,
                      kPlaying,
                      true,
                      {kDelete, kEnd},
                      {"position 0", "file /m/r1.mp3"},
                      0,
                      0,
                      2},
        TransportCase{"EndWellPastTheEndRests", 2, kNone, 7, kPlaying, true, {kEnd}, {}, 7, kNone},
        TransportCase{"EndOnAnEmptyPlaylistRests", 0, kNone, 0, kPlaying, true, {kEnd}, {}, 0, kNone},
        TransportCase{
            "EndsGoRoundThePlaylist", 3, 1, 1, kPlaying, true, {kEnd, kEnd, kEnd, kEnd}, starts({2, 0, 1, 2}), 2, 2},
        // A row that cannot be played: the next one, as at its end, until a whole round has failed.
        TransportCase{"AFailedRowGivesWayToTheNext", 3, 0, 0, kStopped, false, {kEnter, kFail}, starts({0, 1}), 1, 1},
        TransportCase{
            "AFailedLastRowGivesWayToTheFirst", 3, 2, 0, kStopped, false, {kEnter, kFail}, starts({2, 0}), 0, 0},
        TransportCase{"AWholeRoundFailedRestsOnTheLastTried",
                      3,
                      1,
                      0,
                      kStopped,
                      false,
                      {kEnter, kFail, kFail, kFail},
                      starts({1, 2, 0}),
                      0,
                      0},
        TransportCase{"AFailedOnlyRowRests", 1, 0, 0, kStopped, false, {kEnter, kFail}, starts({0}), 0, 0},
        TransportCase{"ARowThatPlayedBeginsANewRound",
                      2,
                      0,
                      0,
                      kStopped,
                      false,
                      {kEnter, kFail, kEnd, kFail, kEnd},
                      starts({0, 1, 0, 1, 0}),
                      0,
                      0},
        TransportCase{"TheUsersNextBeginsANewRound",
                      2,
                      0,
                      0,
                      kStopped,
                      false,
                      {kEnter, kFail, kFail, kNext, kFail},
                      starts({0, 1, 0, 1}),
                      1,
                      1},
        TransportCase{
            "AFailureWhenThePlayingLastRowWasRemovedRests", 3, 2, 2, kPlaying, true, {kDelete, kFail}, {}, 2, kNone, 2},
        // Next and Previous, from the keys and the desktop.
        TransportCase{"NextPlaysTheRowAfter", 3, 0, 1, kPlaying, true, {kNext}, starts({2}), 2, 2},
        TransportCase{"NextAfterTheLastPlaysTheFirst", 3, 2, 2, kPlaying, true, {kNext}, starts({0}), 0, 0},
        TransportCase{"NextPastTheEndPlaysTheFirst", 2, kNone, 5, kStopped, true, {kNext}, starts({0}), 0, 0},
        TransportCase{"NextOnAnEmptyPlaylistDoesNothing", 0, kNone, 0, kStopped, false, {kNext}, {}, 0, kNone},
        TransportCase{"PreviousPlaysTheRowBefore", 3, 0, 2, kPlaying, true, {kPrevious}, starts({1}), 1, 1},
        TransportCase{"PreviousBeforeTheFirstPlaysTheLast", 3, 0, 0, kPlaying, true, {kPrevious}, starts({2}), 2, 2},
        TransportCase{"PreviousPastTheEndPlaysTheLast", 2, kNone, 3, kStopped, true, {kPrevious}, starts({1}), 1, 1},
        TransportCase{"PreviousOnAnEmptyPlaylistDoesNothing", 0, kNone, 0, kStopped, false, {kPrevious}, {}, 0, kNone},
        TransportCase{
            "ARowThatIsThereIsSelectedAndPlayed", 3, 0, 0, kStopped, false, {{Do::Row, 2}}, starts({2}), 2, 2},
        TransportCase{
            "ARowThatIsNotThereDoesNothing", 3, 1, 0, kStopped, false, {{Do::Row, 3}, {Do::Row, -1}}, {}, 0, 1},
        // The pictures: play and pause only with a file given; stop always, and rewinds.
        TransportCase{"PlayGoesOnWithTheLoadedFile", 2, 0, 0, kPaused, true, {{Do::Play}}, {"play"}, 0, 0},
        TransportCase{"PlayWithNothingLoadedDoesNothing", 2, 0, 0, kStopped, false, {{Do::Play}}, {}, 0, 0},
        TransportCase{"PauseWithNothingLoadedDoesNothing", 2, 0, 0, kStopped, false, {{Do::Pause}}, {}, 0, 0},
        TransportCase{"ToggleWhilePlayingPauses", 2, 0, 0, kPlaying, true, {{Do::Toggle}}, {"pause"}, 0, 0},
        TransportCase{"ToggleWhilePausedPlays", 2, 0, 0, kPaused, true, {{Do::Toggle}}, {"play"}, 0, 0},
        TransportCase{
            "StopRewindsWithAFileLoaded", 2, 0, 1, kPlaying, true, {{Do::Stop}}, {"stop", "position 0"}, 1, 0},
        TransportCase{"StopRewindsWithNothingLoaded",
                      0,
                      kNone,
                      0,
                      kStopped,
                      false,
                      {{Do::Stop}},
                      {"stop", "position 0"},
                      0,
                      kNone},
        // The Delete key leaves the player and the playing row alone.
        TransportCase{"DeleteLeavesThePlayingRowItsNumber", 3, 0, 2, kPlaying, true, {kDelete}, {}, 2, kNone, 2},
        TransportCase{"DeleteWithNothingSelectedRemovesNothing", 3, kNone, 1, kPlaying, true, {kDelete}, {}, 1, kNone}),
    [](const ::testing::TestParamInfo<TransportCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravnel::testing
