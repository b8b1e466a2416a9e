// The command line: the parser's table, then the real program as a user starts it.
#include "app/command_line.h"
#include "platform/qt/outside_files.h"
#include "support/temp_tree.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

namespace ravnel::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

struct LineCase {
  const char* name;
  Args arguments;
  CommandLine::Action action;
  Args files;
  int status;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, ReadsOptionsAndFiles) {
  const LineCase& c = GetParam();
  const CommandLine line = parseCommandLine(c.arguments, [](const std::string&) { return false; });
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.exitStatus(), c.status);
  if (c.action == CommandLine::Action::Run) {
    EXPECT_EQ(line.arguments, c.files);
  }
}

using A = CommandLine::Action;
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTable,
    ::testing::Values(
        LineCase{"Nothing", {}, A::Run, {}, 0},
        LineCase{
            "Files", {"a.mp3", "/m/b.mp3", "file:///m/c.mp3"}, A::Run, {"a.mp3", "/m/b.mp3", "file:///m/c.mp3"}, 0},
        LineCase{"Help", {"--help"}, A::Help, {}, 0}, LineCase{"ShortHelp", {"-h"}, A::Help, {}, 0},
        LineCase{"Version", {"--version"}, A::Version, {}, 0}, LineCase{"ShortVersion", {"-v"}, A::Version, {}, 0},
        LineCase{"HelpAfterFiles", {"a.mp3", "--help"}, A::Help, {}, 0},
        LineCase{"UnknownOption", {"--shuffle"}, A::Error, {}, 2},
        LineCase{"QtOptionIsUnknownToo", {"-reverse"}, A::Error, {}, 2},
        LineCase{"UnknownAfterHelp", {"--help", "-x"}, A::Error, {}, 2},
        LineCase{"DoubleDashEndsOptions", {"--", "-reverse", "--help", "--"}, A::Run, {"-reverse", "--help", "--"}, 0},
        LineCase{"SingleDashIsAName", {"-"}, A::Run, {"-"}, 0},
        LineCase{"OddBytesKept",
                 {"caf\xe9.mp3", "\xef\xbb\xbfsong.mp3"},
                 A::Run,
                 {"caf\xe9.mp3", "\xef\xbb\xbfsong.mp3"},
                 0}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(CommandLineTest, UnknownOptionThatNamesAFileSaysHowToOpenIt) {
  const CommandLine line = parseCommandLine({"-reverse"}, [](const std::string& name) { return name == "-reverse"; });
  EXPECT_EQ(line.text,
            "ravnel-player: unknown option '-reverse'\n"
            "To open the file of that name: ravnel-player -- -reverse\n"
            "Try 'ravnel-player --help' for more information.\n");
}

// Arguments become file: URLs for the player; an existing file wins over reading it as a URL.
class ArgumentUriTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  void touch(const std::string& name) { std::ofstream(dir + "/" + name) << "x"; }
  TempTree tree{"args"};
  const std::string dir = tree.root();
};

TEST_F(ArgumentUriTest, NamesArePathsFromTheCurrentFolderWithTheirBytes) {
  touch("file:song.mp3");
  touch("caf\xe9.mp3");
  EXPECT_EQ(uriForArgument("file:song.mp3", dir), "file://" + dir + "/file%3Asong.mp3");  // the file, not a URL
  EXPECT_EQ(uriForArgument("caf\xe9.mp3", dir), "file://" + dir + "/caf%E9.mp3");
  EXPECT_EQ(uriForArgument("\xef\xbb\xbfx.mp3", dir), "file://" + dir + "/%EF%BB%BFx.mp3");
  EXPECT_EQ(uriForArgument("./sub/../-reverse", dir), "file://" + dir + "/-reverse");
  EXPECT_EQ(uriForArgument("/abs/a.mp3", dir), "file:///abs/a.mp3");
  EXPECT_EQ(uriForArgument("a:b.mp3", dir), "file://" + dir + "/a%3Ab.mp3");  // no such scheme: a name
  // No file of the name: it is the URL it looks like, checked where it is opened.
  EXPECT_EQ(uriForArgument("file:other.mp3", dir), "file:other.mp3");
  EXPECT_EQ(uriForArgument("file:///m/tone2s.mp3%00.txt", dir), "file:///m/tone2s.mp3%00.txt");
  EXPECT_EQ(uriForArgument("file://localhost/m/a.mp3", dir), "file://localhost/m/a.mp3");
}

// The real program, outside any graphical session and with no player to talk to.
struct RunResult {
  int status = -1;
  std::string out, err;
};

RunResult run(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
    environment.remove(QString::fromLatin1(name));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(RAVNEL_PLAYER), arguments);
  RunResult result;
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  return result;
}

TEST(CommandLineProgram, HelpAndVersionPrintAndEndWithoutADisplay) {
  const RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: ravnel-player [OPTION]... [FILE|URL]...\n")) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const RunResult version = run({"-v"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("Ravnel Player " RAVNEL_VERSION_TEXT "\n")) << version.out;
  EXPECT_NE(version.out.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos) << version.out;
}

TEST(CommandLineProgram, UnknownOptionIsAnErrorWithStatus2) {
  const RunResult unknown = run({"a.mp3", "--frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "ravnel-player: unknown option '--frobnicate'\nTry 'ravnel-player --help' for more information.\n");
}

TEST(CommandLineProgram, FilesWithoutADisplayGetTheNoDisplaySentence) {
  const RunResult files = run({"--", "-reverse"});
  EXPECT_EQ(files.status, 1);
  EXPECT_EQ(files.err, "Ravnel Player needs a graphical session (X11 or Wayland), and none could be reached.\n");
}

}  // namespace
}  // namespace ravnel::testing
