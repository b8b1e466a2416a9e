// The status line with the real engine behind the window: what it said about a file that could not
// be opened must not stay up over another file that plays.
#include "engine_form_fixture.h"

#include <QLabel>

namespace ravnel::testing {
namespace {

class StatusLineFaults : public EngineFormTest {
 protected:
  QString status() { return control<QLabel>("status")->toolTip(); }
};

TEST_F(StatusLineFaults, AFileThatPlaysReplacesTheErrorOfOneThatDidNotOpen) {
  openWithEngine();
  const std::string first = copyFixture("steps-300-600-900.mp3", "first.mp3");
  const std::string second = copyFixture("steps-300-600-900.mp3", "second.mp3");
  ASSERT_EQ(form->openFiles({first}), 1);
  ASSERT_TRUE(waitFor([&] { return engine->duration() > 0 && status() == "Playing"; })) << status().toStdString();

  EXPECT_EQ(form->openFiles({drive + "/missing.mp3"}), 0);
  EXPECT_EQ(status().toStdString(), "Cannot open missing.mp3: no such file");
  ASSERT_EQ(form->openFiles({second}), 1);
  // Once the engine has the new file open, the line shows its state, not the older error.
  ASSERT_TRUE(waitFor([&] { return engine->fileName() == second && engine->duration() > 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(status().toStdString(), "Playing");
}

}  // namespace
}  // namespace ravnel::testing
