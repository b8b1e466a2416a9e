/*
 * Checks how the text of a mountinfo table becomes the rows of the drive box, the mount points
 * below a folder, and decoded names. Everything runs on tables written here as strings, so the
 * result does not depend on what the machine has mounted. Most tables start with the same root
 * line, id 28, and the lines after it name that id or each other's as parent, which decides what
 * covers what. One parameterized test tries single lines; the others combine several lines, where
 * order, parents and covering matter.
 */
#include "drives/mount_table.h"

#include <gtest/gtest.h>

namespace ravnel {
namespace {

using Labels = std::vector<std::string>;

// The drive box's rows for a mount table with home at /home/ann.
Labels boxFor(const std::string& table, const VolumeLabels& labels = {}) {
  Labels rows;
  // Only the label text is kept, so a test that cares about the remote flag has to call
  // drivesFromMountTable itself, as MountLine does.
  for (const Drive& drive : drivesFromMountTable(table, "/home/ann", labels)) rows.push_back(drive.label());
  return rows;
}

// The line carries no newline of its own, since the test appends it. remote counts only when shown
// is set, because a case that expects no row returns before comparing it.
struct MountLineCase {
  const char* what;
  const char* line;   // one mountinfo line, after the root file system's
  const char* shown;  // the drive box row it adds, or nullptr for none
  bool remote = false;
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside
// MountLineCase. A failing case then prints its description instead of the raw bytes of the
// struct.
void PrintTo(const MountLineCase& c, std::ostream* out) { *out << c.what; }

class MountLine : public ::testing::TestWithParam<MountLineCase> {};

// The fields are mount id, parent id, device number, root within the file system, mount point and
// options, then after the dash the type, source and super options. Lines added after this one use
// 28 as parent to sit directly on the root.
constexpr const char* kRoot = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";

// Each case adds one line to the root's, so the table must give Home, the root and at most one
// more row.
TEST_P(MountLine, OffersTheVolumesThatCanHoldMusic) {
  const MountLineCase& c = GetParam();
  const std::vector<Drive> drives = drivesFromMountTable(std::string(kRoot) + c.line + "\n", "/home/ann");
  // An assertion that ends the test, because the lines below index the first two rows.
  ASSERT_GE(drives.size(), 2u);
  EXPECT_EQ(drives[0].label(), "Home (/home/ann)");
  EXPECT_EQ(drives[1].label(), "File System (/)");
  EXPECT_FALSE(drives[1].remote);
  if (!c.shown) {
    // On failure the last label names the row that should not have been offered.
    EXPECT_EQ(drives.size(), 2u) << drives.back().label();
    return;
  }
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[2].label(), c.shown);
  EXPECT_EQ(drives[2].remote, c.remote);
}

// Neither type nor root settles a case alone: ext4 is offered at /data but not at /boot, and a
// btrfs root of /@music is offered while an ext4 root of /var/lib/x/hosts is not. The descriptions
// also become test names, so two of them must not differ in punctuation alone.
const MountLineCase kMountLines[] = {
    // Local disks and removable media.
    {"usb stick under /media", "40 28 8:17 / /media/ann/STICK rw,nosuid - vfat /dev/sdb1 rw",
     "STICK (/media/ann/STICK)"},
    {"removable media under /run/media", "41 28 8:33 / /run/media/ann/Music rw - exfat /dev/sdc1 rw",
     "Music (/run/media/ann/Music)"},
    {"second partition", "42 28 259:3 / /data rw - ext4 /dev/nvme0n1p3 rw", "data (/data)"},
    {"btrfs subvolume", "43 28 0:45 /@music /srv/music rw - btrfs /dev/sda2 rw,subvol=/@music", "music (/srv/music)"},
    {"optional fields before the dash", "44 28 8:1 / /mnt/old rw shared:7 master:1 - ext3 /dev/sda1 rw",
     "old (/mnt/old)"},
    {"music CD", "45 28 11:0 / /media/ann/CD ro - iso9660 /dev/sr0 ro", "CD (/media/ann/CD)"},
    {"escaped spaces in the mount point", "46 28 8:17 / /media/ann/USB\\040STICK rw - vfat /dev/sdb1 rw",
     "USB STICK (/media/ann/USB STICK)"},
    {"loop-mounted disk image", "47 28 7:3 / /mnt/image rw - ext4 /dev/loop3 rw", "image (/mnt/image)"},
    {"ntfs through fuseblk", "48 28 8:2 / /media/ann/Windows rw - fuseblk /dev/sda2 rw", "Windows (/media/ann/Windows)",
     true},
    // Network and user-space file systems.
    {"nfs", "50 28 0:50 / /mnt/nas rw - nfs nas:/export/music rw,vers=3", "nas (/mnt/nas)", true},
    {"nfs4", "51 28 0:51 / /net/music rw - nfs4 nas:/music rw", "music (/net/music)", true},
    {"cifs", "52 28 0:52 / /mnt/share rw - cifs //nas/share rw", "share (/mnt/share)", true},
    {"smb3", "53 28 0:53 / /mnt/smb rw - smb3 //nas/music rw", "smb (/mnt/smb)", true},
    {"sshfs", "54 28 0:54 / /home/ann/remote rw - fuse.sshfs ann@host: rw", "remote (/home/ann/remote)", true},
    {"rclone", "55 28 0:55 / /mnt/cloud rw - fuse.rclone drive: rw", "cloud (/mnt/cloud)", true},
    {"9p", "56 28 0:56 / /mnt/host rw - 9p hostshare rw", "host (/mnt/host)", true},
    {"virtiofs", "57 28 0:57 / /mnt/virt rw - virtiofs myfs rw", "virt (/mnt/virt)", true},
    {"network share under /media", "58 28 0:58 / /media/nas rw - nfs4 nas:/ rw", "nas (/media/nas)", true},
    // Pseudo and packaged file systems, and the system's own areas.
    {"proc", "60 28 0:21 / /proc rw - proc proc rw", nullptr},
    {"sysfs", "61 28 0:22 / /sys rw - sysfs sysfs rw", nullptr},
    {"tmpfs", "62 28 0:24 / /tmp rw - tmpfs tmpfs rw", nullptr},
    {"devtmpfs", "63 28 0:6 / /dev rw - devtmpfs devtmpfs rw", nullptr},
    {"cgroup2", "64 28 0:29 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw", nullptr},
    {"snap", "65 28 7:0 / /snap/core/123 ro - squashfs /dev/loop0 ro", nullptr},
    {"squashfs elsewhere", "66 28 7:1 / /opt/image ro - squashfs /dev/loop1 ro", nullptr},
    {"container layer", "67 28 0:70 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw", nullptr},
    {"overlay elsewhere", "68 28 0:71 / /mnt/merged rw - overlay overlay rw", nullptr},
    {"boot partition", "69 28 8:1 / /boot rw - ext4 /dev/sda1 rw", nullptr},
    {"efi partition", "70 28 8:2 / /boot/efi rw - vfat /dev/sda2 rw", nullptr},
    {"file bind-mounted by a container", "71 28 254:0 /var/lib/x/hosts /etc/hosts rw - ext4 /dev/vda rw", nullptr},
    {"gvfs", "72 28 0:72 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw", nullptr},
    {"document portal", "73 28 0:73 / /run/user/1000/doc rw - fuse.portal portal rw", nullptr},
    {"lxcfs", "74 28 0:74 / /var/lib/lxcfs rw - fuse.lxcfs lxcfs rw", nullptr},
    {"appimage", "75 28 0:75 / /tmp/.mount_AppXyz ro - fuse.App.AppImage /home/ann/App.AppImage ro", nullptr},
    {"fusectl", "76 28 0:76 / /sys/fs/fuse/connections rw - fusectl fusectl rw", nullptr},
    {"system mount under /run", "77 28 0:77 / /run/credentials/x ro - ramfs none ro", nullptr},
    {"volume mounted at home", "78 28 8:5 / /home/ann rw - ext4 /dev/sda5 rw", nullptr},
    {"not a mountinfo line", "garbage without fields", nullptr},
    {"line cut short", "79 28 8:5 / /mnt/short rw -", nullptr},
};

INSTANTIATE_TEST_SUITE_P(DriveBox, MountLine, ::testing::ValuesIn(kMountLines),
                         [](const ::testing::TestParamInfo<MountLineCase>& info) {
                           // Test names may not hold spaces or punctuation, so "usb stick under
                           // /media" becomes "usb_stick_under__media".
                           std::string name;
                           // The cast below matters because isalnum is undefined for a negative
                           // char.
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// The proc line between the two volumes leaves no gap, and its lower id, 22, moves nothing.
TEST(DriveBox, VolumesInMountOrderAfterHome) {
  const std::string table = std::string(kRoot) +
                            "40 28 8:17 / /media/ann/B rw - vfat /dev/sdb1 rw\n"
                            "22 28 0:21 / /proc rw - proc proc rw\n"
                            "41 28 0:50 / /mnt/nas rw - nfs4 nas:/ rw\n";
  EXPECT_EQ(boxFor(table), (Labels{"Home (/home/ann)", "File System (/)", "B (/media/ann/B)", "nas (/mnt/nas)"}));
}

// Labels are looked up by the device in the source field. They replace the folder name 1234-ABCD
// and the words "File System", while the path in brackets and the Home row stay as they were.
TEST(DriveBox, LabelsNameLocalVolumes) {
  const std::string table = std::string(kRoot) + "40 28 8:17 / /media/ann/1234-ABCD rw - vfat /dev/sdb1 rw\n";
  EXPECT_EQ(boxFor(table, {{"/dev/sdb1", "USB STICK"}, {"/dev/vda", "system"}}),
            (Labels{"Home (/home/ann)", "system (/)", "USB STICK (/media/ann/1234-ABCD)"}));
}

// In the first table the tmpfs on top is not offered itself, yet it still hides the ext4 volume
// beneath. Covering therefore has to be judged over all mounts, before unwanted types are dropped.
// The second table swaps the two, and the volume shows.
TEST(DriveBox, ALaterMountAtTheSamePlaceHidesTheEarlier) {
  const std::string covered = std::string(kRoot) +
                              "40 28 8:17 / /mnt/x rw - ext4 /dev/sdb1 rw\n"
                              "41 40 0:30 / /mnt/x rw - tmpfs tmpfs rw\n";
  EXPECT_EQ(boxFor(covered), (Labels{"Home (/home/ann)", "File System (/)"}));
  const std::string remounted = std::string(kRoot) +
                                "40 28 0:30 / /mnt/x rw - tmpfs tmpfs rw\n"
                                "41 40 8:17 / /mnt/x rw - ext4 /dev/sdb1 rw\n";
  EXPECT_EQ(boxFor(remounted), (Labels{"Home (/home/ann)", "File System (/)", "x (/mnt/x)"}));
}

// Unlike MountLineCase, lines may hold several mounts, so each ends with its own newline.
struct CoverCase {
  const char* what;
  const char* lines;  // after the root file system's (id 28)
  Labels offered;     // the rows after "Home"
};

// The parent id tells a covered mount from a reachable one. With 41 on /media/ann, mount 40 at
// /media/ann/USB has parent 28 and is hidden, whereas 42 at the same path has parent 41 and so
// sits on the covering mount.
TEST(DriveBox, MountsCoveredByAnotherAreNotOffered) {
  const CoverCase cases[] = {
      {"a later mount on its parent folder",
       "40 28 8:17 / /media/ann/USB rw - vfat /dev/sdb1 rw\n"
       "41 28 8:33 / /media/ann rw - ext4 /dev/sdc1 rw\n",
       {"File System (/)", "ann (/media/ann)"}},
      {"a later mount further up",
       "40 28 8:17 / /mnt/a/b/c rw - vfat /dev/sdb1 rw\n"
       "41 28 0:50 / /mnt rw - nfs4 nas:/ rw\n",
       {"File System (/)", "mnt (/mnt)"}},
      {"a mount made inside the later one is reached",
       "40 28 8:17 / /media/ann/USB rw - vfat /dev/sdb1 rw\n"
       "41 28 8:33 / /media/ann rw - ext4 /dev/sdc1 rw\n"
       "42 41 8:49 / /media/ann/USB rw - vfat /dev/sdd1 rw\n",
       {"File System (/)", "ann (/media/ann)", "USB (/media/ann/USB)"}},
      {"a mount inside a covered one goes with it",
       "40 28 8:17 / /srv/music rw - ext4 /dev/sdb1 rw\n"
       "41 40 8:33 / /srv/music/cd rw - iso9660 /dev/sr0 ro\n"
       "42 28 8:49 / /srv rw - ext4 /dev/sdd1 rw\n",
       {"File System (/)", "srv (/srv)"}},
      {"a mount on a neighbouring folder covers nothing",
       "40 28 8:17 / /media/ann/USB rw - vfat /dev/sdb1 rw\n"
       "41 28 8:33 / /media/bob rw - ext4 /dev/sdc1 rw\n"
       "42 28 8:49 / /media/ann/USB2 rw - ext4 /dev/sdd1 rw\n",
       {"File System (/)", "USB (/media/ann/USB)", "bob (/media/bob)", "USB2 (/media/ann/USB2)"}},
      // A system booted through an initial file system lists the mounts it moved onto the root
      // before the root itself (here a second root, which hides the first); they sit on it, so
      // it covers none of them.
      {"mounts listed before the root they sit on",
       "22 29 0:21 / /proc rw - proc proc rw\n"
       "24 29 8:17 / /data rw - ext4 /dev/sdb1 rw\n"
       "29 1 254:1 / / rw - ext4 /dev/vdb rw\n",
       {"data (/data)", "File System (/)"}},
  };
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Home comes first whatever the table says, so the cases list only the rows after it.
    Labels expected{"Home (/home/ann)"};
    expected.insert(expected.end(), c.offered.begin(), c.offered.end());
    EXPECT_EQ(boxFor(std::string(kRoot) + c.lines), expected);
  }
}

// A container host: thousands of layers and bind mounts, a few volumes among them.
std::string containerHostTable(int mounts) {
  std::string table = kRoot;
  for (int i = 0; i < mounts; ++i) {
    const std::string n = std::to_string(i);
    // Layers take even ids and bind mounts odd ones. With 1000 of each the highest is 2099, well
    // clear of the 9000 and 9001 used below; more than 4450 would collide with them.
    table += std::to_string(100 + 2 * i) + " 28 0:" + n + " / /var/lib/docker/overlay2/" + n +
             "/merged rw - overlay overlay rw\n";
    // These have the type and device of the root file system, so type alone cannot rule them out;
    // what differs is a root field that names a folder inside it.
    table += std::to_string(101 + 2 * i) + " 28 254:0 /srv/config/" + n + " /opt/app" + n +
             "/config rw - ext4 /dev/vda rw\n";
  }
  table += "9000 28 8:17 / /media/ann/USB rw - vfat /dev/sdb1 rw\n";
  table += "9001 28 0:50 / /mnt/nas rw - nfs4 nas:/ rw\n";
  return table;
}

// The table has 2003 lines: the root, two for each of the 1000 rounds, and the two volumes.
TEST(DriveBox, TwoThousandMountsGiveTheVolumesAmongThem) {
  EXPECT_EQ(boxFor(containerHostTable(1000)),
            (Labels{"Home (/home/ann)", "File System (/)", "USB (/media/ann/USB)", "nas (/mnt/nas)"}));
}

// Types the drive box leaves out, such as tmpfs, count here too. The folder asked about is not in
// its own list, and /home/annex is not below /home/ann although the text of its path begins the
// same way.
TEST(MountPoints, BelowAFolderAreTheVolumesAWalkOfItMustNotEnter) {
  const std::string table = std::string(kRoot) +
                            "40 28 0:50 / /home/ann/Music/nas rw - nfs4 nas:/ rw\n"
                            "41 28 0:51 / /home/ann/.cache/doc rw - fuse.portal portal rw\n"
                            "42 28 8:17 / /home/annex rw - ext4 /dev/sdb1 rw\n"
                            "43 28 0:24 / /home/ann rw - tmpfs tmpfs rw\n"
                            "44 43 0:52 / /home/ann/x\\040y rw - tmpfs tmpfs rw\n"
                            "45 28 0:53 / /home/ann/hidden/under rw - tmpfs tmpfs rw\n";
  // Home itself is a mount (43) made after 40 and 45 on the same parent, so those two are not
  // reached any more; 44 was mounted on it.
  EXPECT_EQ(mountPointsBelow(table, "/home/ann"), (Labels{"/home/ann/x y"}));
  // Seen from /home, the mount on /home/ann is itself below the folder, so it joins the list, in
  // table order.
  EXPECT_EQ(mountPointsBelow(table, "/home"), (Labels{"/home/annex", "/home/ann", "/home/ann/x y"}));
  EXPECT_EQ(mountPointsBelow(table, "/"), (Labels{"/home/annex", "/home/ann", "/home/ann/x y"}));
  // Without the later mount on home, the share that was hidden above is listed.
  EXPECT_EQ(mountPointsBelow(std::string(kRoot) + "40 28 0:50 / /home/ann/Music/nas rw - nfs4 nas:/ rw\n", "/home/ann"),
            (Labels{"/home/ann/Music/nas"}));
  EXPECT_EQ(mountPointsBelow(containerHostTable(1000), "/home/ann"), Labels{});
}

// Home comes from the folder passed in, not from the table; the root row does need its line.
TEST(DriveBox, EmptyTableStillOffersHome) { EXPECT_EQ(boxFor(""), (Labels{"Home (/home/ann)"})); }

// The escapes are three octal digits: \134 is 92, a backslash, and \040 is 32, a space. The mount
// point holds an escaped newline, so the text must be split into lines before it is decoded.
TEST(MountInfo, UndoesTheKernelsEscapes) {
  const std::vector<MountEntry> entries =
      parseMountInfo("40 28 8:17 /a\\134b /mnt/tab\\011new\\012line\\040end rw - fuse.sshfs ann@h:/m\\040x rw");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].root, "/a\\b");
  EXPECT_EQ(entries[0].mountPoint, "/mnt/tab\tnew\nline end");
  EXPECT_EQ(entries[0].type, "fuse.sshfs");
  EXPECT_EQ(entries[0].source, "ann@h:/m x");
  // A backslash not followed by three octal digits stays as it is.
  EXPECT_EQ(parseMountInfo("1 2 3:4 / /mnt/a\\9 rw - ext4 /dev/x\\ rw")[0].mountPoint, "/mnt/a\\9");
}

// Here the escape is \x and two hex digits, so \x2f is 47, a slash, which a file name cannot
// contain. With only one digit left, the text stays as it is.
TEST(MountInfo, LabelNamesLoseUdevsEscapes) {
  EXPECT_EQ(decodeLabelName("USB\\x20STICK"), "USB STICK");
  EXPECT_EQ(decodeLabelName("a\\x2fb"), "a/b");
  EXPECT_EQ(decodeLabelName("plain"), "plain");
  EXPECT_EQ(decodeLabelName("cut\\x2"), "cut\\x2");
}

}  // namespace
}  // namespace ravnel
