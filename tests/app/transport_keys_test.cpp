// The transport keys, from wherever the focus is in the main window.
#include "form_fixture.h"

#include "app/transport_keys.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSlider>

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

namespace ravnel::testing {
namespace {

using Rows = std::vector<std::string>;

// One parameter of the suite: a key, the control it is pressed in and the whole outcome, so that a
// key which does a second thing fails just as one that does nothing.
struct KeyCase {
  const char* name;
  QKeyCombination key;
  // The key table leaves this empty; everyKeyInEveryControl() fills it in on each copy.
  const char* focus;  // objectName of the control that has the focus
  Rows calls;         // what the player is asked; "@" stands for the drive
  double level;       // the volume after
  int playing;        // PlayingIndex after
  bool closes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class TransportKeysTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Form1& window = open();
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) window.playlist().append(name, drive + "/" + name, drive);
    window.refreshPlaylist();
    new TransportKeys(window);
    window.activateWindow();
    // Focus and shortcuts work only in the active window. A fatal failure here also keeps the test
    // body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The middle of three rows, so that both the previous and the next row exist.
    window.playRow(1);
    player.length = 100.0;
    player.position = 50.0;
    player.level = 0.5;
    // Drops what starting the row asked of the player, so a test sees only the calls its own keys
    // cause.
    player.calls.clear();
  }
  QWidget* focusOn(const char* name) {
    // For the combo box the focus goes to a line edit below the form, because a text field is the
    // control that uses the most keys itself.
    QWidget* target = std::string(name) == "Combo1" ? form->findChild<QLineEdit*>() : control(name);
    target->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }, 2000)) << name;
    return target;
  }
  void press(QWidget* target, QKeyCombination key) { QTest::keyClick(target, key.key(), key.keyboardModifiers()); }
};

class EachKeyEverywhere : public TransportKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EachKeyEverywhere, DoesItsOneThing) {
  const KeyCase& c = GetParam();
  press(focusOn(c.focus), c.key);
  Rows calls;
  for (std::string call : c.calls) {
    // The drive folder is known only to the running fixture, while the cases are built before it
    // exists. "file @/a.mp3" becomes "file ", the drive, then "/a.mp3"; one "@" a call is
    // replaced.
    if (const std::size_t at = call.find('@'); at != std::string::npos) call.replace(at, 1, drive);
    calls.push_back(call);
  }
  EXPECT_EQ(player.calls, calls);
  EXPECT_DOUBLE_EQ(player.level, c.level);
  EXPECT_EQ(form->PlayingIndex, c.playing);
  // A key that closes gets up to two seconds to hide the window. For the others the timeout is 0,
  // so the window is looked at once and must still be visible.
  EXPECT_EQ(QTest::qWaitFor([&] { return !form->isVisible(); }, c.closes ? 2000 : 0), c.closes);
}

// Crosses eight keys with four controls into 32 cases, named like "SeekBackInCombo1".
std::vector<KeyCase> everyKeyInEveryControl() {
  // The outcomes follow from the state SetUp() leaves: position 50 gives 45 or 55, level 0.5 gives
  // 0.45 or 0.55, and row 1 has a.mp3 before it and c.mp3 after it.
  const KeyCase keys[] = {
      {"SeekBack", Qt::AltModifier | Qt::Key_Left, "", {"position 45"}, 0.5, 1, false},
      {"SeekForward", Qt::AltModifier | Qt::Key_Right, "", {"position 55"}, 0.5, 1, false},
      {"VolumeDown", Qt::ControlModifier | Qt::Key_Down, "", {}, 0.45, 1, false},
      {"VolumeUp", Qt::ControlModifier | Qt::Key_Up, "", {}, 0.55, 1, false},
      {"PreviousRow", Qt::ControlModifier | Qt::Key_PageUp, "", {"position 0", "file @/a.mp3"}, 0.5, 0, false},
      {"NextRow", Qt::ControlModifier | Qt::Key_PageDown, "", {"position 0", "file @/c.mp3"}, 0.5, 2, false},
      {"Stop", Qt::AltModifier | Qt::Key_S, "", {"stop", "position 0"}, 0.5, 1, false},
      {"Quit", Qt::ControlModifier | Qt::Key_Q, "", {"stop"}, 0.5, 1, true}};  // closing stops playback
  std::vector<KeyCase> cases;
  static std::vector<std::string> names;  // the cases keep pointers into it
  // The reserve keeps the strings from moving: a short string may hold its characters inside
  // itself, so a reallocation would leave earlier name pointers dangling. The number must stay at
  // or above the count of cases, now 32.
  names.reserve(64);
  for (const char* focus : {"Combo1", "List9", "Drive1", "Command4"})
    for (KeyCase key : keys) {
      names.push_back(std::string(key.name) + "In" + focus);
      key.name = names.back().c_str();
      key.focus = focus;
      cases.push_back(key);
    }
  return cases;
}

// GoogleTest wants unique test names of letters, digits and underscores, which key, "In" and
// control name together give.
INSTANTIATE_TEST_SUITE_P(Keys, EachKeyEverywhere, ::testing::ValuesIn(everyKeyInEveryControl()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(TransportKeysTest, SeekKeepsWithinTheFileAndVolumeWithinItsRange) {
  QWidget* list = focusOn("List9");
  // 3 less 5 would be -2 and 98 plus 5 would be 103; the player must be asked for 0 and for the
  // length, 100.
  player.position = 3.0;
  press(list, Qt::AltModifier | Qt::Key_Left);
  player.position = 98.0;
  press(list, Qt::AltModifier | Qt::Key_Right);
  EXPECT_EQ(player.calls, (Rows{"position 0", "position 100"}));
  // 0.98 and 0.02 both lie less than one step of 0.05 from an end, so the steps must stop at 1.0
  // and 0.0.
  player.level = 0.98;
  press(list, Qt::ControlModifier | Qt::Key_Up);
  EXPECT_DOUBLE_EQ(player.level, 1.0);
  player.level = 0.02;
  press(list, Qt::ControlModifier | Qt::Key_Down);
  EXPECT_DOUBLE_EQ(player.level, 0.0);
  EXPECT_EQ(form->findChild<QSlider*>("volume")->value(), 0);  // the display shows it at once
  player.length = 0.0;                                         // no length: nothing to seek in
  player.calls.clear();
  press(list, Qt::AltModifier | Qt::Key_Right);
  EXPECT_EQ(player.calls, Rows{});
}

TEST_F(TransportKeysTest, TheFocusedControlKeepsTheKeysItNeeds) {
  QWidget* edit = focusOn("Combo1");
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(static_cast<QLineEdit*>(edit)->text().trimmed(), "abc");
  // The three Left presses below are judged by their net effect: the cursor must end before where
  // typing left it.
  const int cursor = static_cast<QLineEdit*>(edit)->cursorPosition();
  press(edit, QKeyCombination(Qt::Key_Left));
  press(edit, Qt::ShiftModifier | Qt::Key_Left);
  press(edit, Qt::ControlModifier | Qt::Key_Left);
  EXPECT_LT(static_cast<QLineEdit*>(edit)->cursorPosition(), cursor);
  QWidget* list = focusOn("List9");
  press(list, QKeyCombination(Qt::Key_Down));
  EXPECT_EQ(form->playlist().List9.currentRow(), 2);  // the arrow moves the selection, and plays nothing
  press(list, QKeyCombination(Qt::Key_Left));
  press(list, QKeyCombination(Qt::Key_Right));
  // The calls were emptied in SetUp(), so this covers the typing in the edit as well as the arrows
  // in the list.
  EXPECT_EQ(player.calls, Rows{});
  EXPECT_DOUBLE_EQ(player.level, 0.5);
}

// The path climbs two folders from the fixtures. A file that cannot be opened is reported and
// gives no lines.
std::vector<std::string> linesOf(const std::string& relative) {
  std::ifstream file(std::string(RAVNEL_FIXTURES) + "/../../" + relative);
  EXPECT_TRUE(file) << relative;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The lines after the one equal to start, up to the first that ends.
Rows section(const std::vector<std::string>& lines, std::string_view start, std::string_view ends) {
  Rows out;
  auto at = std::find(lines.begin(), lines.end(), start);
  EXPECT_NE(at, lines.end()) << start;
  // The closing text is matched as a prefix, the opening one as a whole line. Without a closing
  // line the section runs to the end.
  for (++at; at < lines.end() && !std::string_view(*at).starts_with(ends); ++at) out.push_back(*at);
  return out;
}

// Both documents must list the keys of kTransportKeys in the table's order, with nothing left out
// or added.
TEST(TransportKeyList, ReadmeAndTheManualPageListTheKeysBound) {
  Rows readme = {"|---|---|"}, manual;
  for (const TransportKeyLine& line : kTransportKeys) {
    // A line with keys X and Y reads "X / Y" in the README, while the manual page leaves bold for
    // the comma between them.
    std::string keys(line.first.name), marked = ".B " + keys;
    if (!line.second.name.empty()) {
      keys += " / " + std::string(line.second.name);
      marked += "\\fR, \\fB" + std::string(line.second.name);
    }
    readme.push_back("| " + keys + " | " + std::string(line.does) + " |");
    manual.push_back(marked);
  }
  readme.push_back("");
  EXPECT_EQ(section(linesOf("README.md"), "| keys (anywhere in the main window) | |", "They use"), readme);
  // Each key of the manual page: ".TP", the keys in bold, then what they do.
  Rows listed;
  // Only the line right after each ".TP" is compared, so the wording below it can change freely.
  const Rows keys = section(linesOf("data/ravnel-player.1"), ".SH KEYS", ".PP");
  for (std::size_t i = 0; i + 1 < keys.size(); ++i)
    if (keys[i] == ".TP") listed.push_back(keys[i + 1]);
  EXPECT_EQ(listed, manual);
  // The words say the steps the keys take.
  const std::string seek = std::to_string(static_cast<int>(TransportKeys::kSeekSeconds)) + " s";
  // Rounded, not cut: a step such as 0.29 times 100 comes to just under 29 and would print as 28.
  const std::string volume = std::to_string(std::lround(TransportKeys::kVolumeStep * 100)) + " %";
  for (const TransportKeyLine& line : kTransportKeys) {
    if (line.first.action == TransportAction::SeekBack) {
      EXPECT_NE(line.does.find(seek), std::string_view::npos) << line.does;
    }
    if (line.first.action == TransportAction::VolumeDown) {
      EXPECT_NE(line.does.find(volume), std::string_view::npos) << line.does;
    }
  }
}

}  // namespace
}  // namespace ravnel::testing
