// The remembered volume: a missing, broken or unwritable settings file means the default volume.
#include "app/remembered_settings.h"
#include "support/as_nobody.h"
#include "support/fifo.h"
#include "support/temp_tree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>

namespace ravnel::testing {
namespace {

namespace fs = std::filesystem;

// Settings objects are built on paths inside a temporary folder, and a save that works is checked
// through a second object on the same path. Trouble with the file must cost no more than the
// memory of the volume: volume() falls back to 1.0 and a save that cannot be made returns false.
// The read-only case needs a user bound by permissions, so under root it runs in a child process
// as nobody.
class RememberedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  QString path(const std::string& relative) { return QString::fromStdString(dir + "/" + relative); }
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(dir + "/" + relative, std::ios::binary) << text;
  }
  TempTree tree{"settings"};
  const std::string dir = tree.root();
};

TEST_F(RememberedSettingsTest, AMissingFileGivesFullVolumeAndIsMadeOnSave) {
  const RememberedSettings settings(path("config/ravnel-player/ravnel-player.conf"));
  EXPECT_DOUBLE_EQ(settings.volume(), 1.0);
  // Neither parent folder exists yet, so the save has to create both.
  EXPECT_TRUE(settings.saveVolume(0.35));
  EXPECT_DOUBLE_EQ(RememberedSettings(path("config/ravnel-player/ravnel-player.conf")).volume(), 0.35);
}

struct StoredCase {
  const char* name;
  std::string text;
  double volume;
};
void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class StoredVolume : public RememberedSettingsTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredVolume, OnlyAVolumeBetweenSilentAndFullIsTaken) {
  write("s.conf", GetParam().text);
  EXPECT_DOUBLE_EQ(RememberedSettings(path("s.conf")).volume(), GetParam().volume);
}

// Zero is a valid volume and must not be taken for a missing one. QSettings reads a value with a
// comma as a list, so "0.1, 0.2" is no number. The binary text needs an explicit length, because
// it starts with a NUL that would otherwise leave it empty.
INSTANTIATE_TEST_SUITE_P(
    Files, StoredVolume,
    ::testing::Values(StoredCase{"Stored", "[playback]\nvolume=0.4\n", 0.4},
                      StoredCase{"Silent", "[playback]\nvolume=0\n", 0.0}, StoredCase{"Empty", "", 1.0},
                      StoredCase{"NotANumber", "[playback]\nvolume=loud\n", 1.0},
                      StoredCase{"Nan", "[playback]\nvolume=nan\n", 1.0},
                      StoredCase{"Infinite", "[playback]\nvolume=inf\n", 1.0},
                      StoredCase{"AboveFull", "[playback]\nvolume=7\n", 1.0},
                      StoredCase{"Negative", "[playback]\nvolume=-0.5\n", 1.0},
                      StoredCase{"List", "[playback]\nvolume=0.1, 0.2\n", 1.0},
                      StoredCase{"Binary", std::string("\x00\xff\xfe[\x01\x02volume=\x80\n\n\x00", 14), 1.0},
                      StoredCase{"UnclosedSection", "[playback\nvolume=0.4\n", 1.0}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(RememberedSettingsTest, AFileThatCannotBeWrittenIsPassedBy) {
  write("file", "not a folder");
  const RememberedSettings underAFile(path("file/ravnel-player.conf"));  // even root cannot write here
  EXPECT_FALSE(underAFile.saveVolume(0.5));
  EXPECT_DOUBLE_EQ(underAFile.volume(), 1.0);
  // Nothing stands in the way of this path; the NaN itself has to be refused.
  EXPECT_FALSE(RememberedSettings(path("nan.conf")).saveVolume(std::nan("")));
}

TEST_F(RememberedSettingsTest, AFifoInPlaceOfTheFileIsPassedOverWithTheDefault) {
  const Fifo fifo(dir + "/fifo.conf");
  ASSERT_TRUE(fifo.made());
  const RememberedSettings settings(path("fifo.conf"));
  double volume = 0;
  bool saved = true;
  // Reading and saving are both timed, as opening a FIFO in either direction can block while no
  // one holds the other end.
  EXPECT_TRUE(returnsWithin(fifo, [&] {
    volume = settings.volume();
    saved = settings.saveVolume(0.5);
  }));
  EXPECT_DOUBLE_EQ(volume, 1.0);
  EXPECT_FALSE(saved);
}

TEST(SettingsPath, ARelativeConfigHomeIsIgnored) {
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  // qgetenv gives an empty array for an unset variable and for an empty one, so whether it was set
  // is recorded separately.
  const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  const QString home = QDir::homePath() + "/.config/ravnel-player/ravnel-player.conf";
  const std::pair<const char*, QString> cases[] = {
      {"/srv/conf", "/srv/conf/ravnel-player/ravnel-player.conf"}, {"conf", home}, {"./conf", home}, {"", home}};
  for (const auto& [given, wanted] : cases) {
    qputenv("XDG_CONFIG_HOME", given);
    EXPECT_EQ(defaultSettingsPath(), wanted) << given;
  }
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(defaultSettingsPath(), home);
  if (wasSet) qputenv("XDG_CONFIG_HOME", saved);
}

// A settings file in a folder that may not be written: read, never written, never a crash.
// Exits 0 when it held.
void checkReadOnlyFolder(const std::string& dir) {
  fs::create_directories(dir + "/locked");
  // Written before the permissions are taken away, or this write would fail too.
  std::ofstream(dir + "/locked/s.conf", std::ios::binary) << "[playback]\nvolume=0.2\n";
  // Read and search without write: the file can be reached, but nothing can be created or replaced
  // beside it.
  fs::permissions(dir + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(dir + "/locked/s.conf", fs::perms::owner_read);
  const RememberedSettings settings(QString::fromStdString(dir + "/locked/s.conf"));
  EXPECT_DOUBLE_EQ(settings.volume(), 0.2);
  EXPECT_FALSE(settings.saveVolume(0.9));
  // What the next start reads is untouched. (In this process QSettings keeps the failed write in
  // its cache, so a second read here is not what the file says.)
  std::ifstream file(dir + "/locked/s.conf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "[playback]\nvolume=0.2\n");
}

[[noreturn]] void checkReadOnlyFolderAsNobody() {
  // Comes before the folder is made, so that the user nobody owns it and may change its
  // permissions.
  becomeNobody();
  bool held = false;
  {
    // _Exit runs no destructors, so tree lives in an inner block and is destroyed before the final
    // exit.
    TempTree tree("settings-nobody");
    if (tree.root().empty()) std::_Exit(3);
    checkReadOnlyFolder(tree.root());
    // Failed checks in the child do not reach the parent's results; they travel as exit code 1.
    held = !::testing::Test::HasFailure();
  }
  std::_Exit(held ? 0 : 1);  // no exit handlers: the parent's state is the parent's
}

TEST_F(RememberedSettingsTest, AReadOnlyFolderIsPassedBy) {
  if (::geteuid() != 0) return checkReadOnlyFolder(dir);
  if (!hasUserNobody()) GTEST_SKIP() << "as root a read-only folder takes writes, and there is no user nobody";
  // This style starts the test program afresh for the child instead of only forking, so locks held
  // by other threads of the parent cannot block it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(checkReadOnlyFolderAsNobody(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ravnel::testing
