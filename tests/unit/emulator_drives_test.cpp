/*
 * Tests ReadEmulatorMounts, which reads a DOSBox configuration or a dosemu2 batch text. For each
 * directory it mounts, it yields an "X:=directory" entry, and it adds a note for each mount line
 * it skips. When no usable drive results, it refuses with one line. Each case in the table checks
 * the drive list or a fragment of the refusal, the number of notes, and that every note starts
 * with "line ".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/emulator_drives.h"

namespace vz {
namespace {

// One set-up text and what reading it must give.
struct SetUpCase {
  const char* label;
  const char* text;
  std::vector<std::string> drives;  // the map, or empty with a refusal
  const char* refusal;              // part of the one-line refusal; "" when read
  size_t notes;                     // lines skipped with a note
};

// Only DOSBox's [autoexec] section counts, and "~" expands to the home directory passed in.
// CD-ROM, ISO, image, floppy and network mounts are skipped with one note each. A repeated letter
// keeps its first directory and adds a note, unless "mount -u" or "lredir del" freed the letter in
// between, which gives no note. "${HOME}" is not expanded, so it counts as relative. The entries
// keep the directory as written, with no trailing separator added.
const SetUpCase Cases[] = {
    // DOSBox: only [autoexec] counts; comments, case, quotes, options.
    {"dosbox plain", "[sdl]\nfullscreen=false\n[autoexec]\nmount c /home/bbs/dos\nmount d /srv/bbs\nc:\n",
     {"C:=/home/bbs/dos", "D:=/srv/bbs"}, "", 0},
    {"dosbox crlf, case, @, d:", "[AUTOEXEC]\r\n@MOUNT D: /srv/bbs -t dir\r\n", {"D:=/srv/bbs"}, "", 0},
    {"dosbox quoted blanks", "[autoexec]\nmount e \"/srv/door games\" -label DOORS\n", {"E:=/srv/door games"}, "", 0},
    {"dosbox comments", "[autoexec]\n# mount x /nope\nrem mount y /nope\n:: mount z /nope\nmount c /ok\n",
     {"C:=/ok"}, "", 0},
    {"dosbox mount outside autoexec", "[dos]\nmount c /nope\n[autoexec]\nmount d /srv\n", {"D:=/srv"}, "", 0},
    {"dosbox program path", "[autoexec]\nZ:\\MOUNT.COM d /srv/bbs\n", {"D:=/srv/bbs"}, "", 0},
    {"dosbox home", "[autoexec]\nmount c ~/dos\n", {"C:=/home/sysop/dos"}, "", 0},
    {"dosbox cd-rom, iso, image, floppy skipped",
     "[autoexec]\nmount d /media/cdrom -t cdrom\nmount e /x.iso -t iso\nimgmount f /disk.img\n"
     "mount a /floppy -t floppy\nmount c /srv/bbs\n",
     {"C:=/srv/bbs"}, "", 4},
    {"dosbox same letter twice: the first stays", "[autoexec]\nmount c /first\nmount C /second\n", {"C:=/first"}, "", 1},
    {"dosbox unmounted, then mounted again", "[autoexec]\nmount c /first\nmount -u c\nmount c /second\n",
     {"C:=/second"}, "", 0},
    {"dosbox relative directory", "[autoexec]\nmount c bbs\n", {}, "line 2: C: \"bbs\" is a relative directory", 0},
    {"dosbox no autoexec", "[sdl]\nfullscreen=true\n", {}, "no [autoexec] section", 0},
    {"dosbox only a cd-rom", "[autoexec]\nmount d /media/cdrom -t cdrom\n", {}, "no drive is mounted", 1},
    // dosemu2 batch files.
    {"dosemu2 both forms", "@echo off\r\nlredir d: linux\\fs/srv/bbs\r\nLREDIR2 E: \\\\LINUX\\FS\\srv\\doors\r\n",
     {"D:=/srv/bbs", "E:=/srv/doors"}, "", 0},
    {"dosemu2 read-only and quotes", "lredir2 f: \"linux\\fs/srv/my bbs\" r\n", {"F:=/srv/my bbs"}, "", 0},
    {"dosemu2 comments", "rem lredir d: linux\\fs/nope\n:: lredir e: linux\\fs/nope\nlredir c: linux\\fs/ok\n",
     {"C:=/ok"}, "", 0},
    {"dosemu2 deleted and again", "lredir d: linux\\fs/a\nlredir del d:\nlredir d: linux\\fs/b\n", {"D:=/b"}, "", 0},
    {"dosemu2 same letter twice", "lredir d: linux\\fs/a\nlredir d: linux\\fs/b\n", {"D:=/a"}, "", 1},
    {"dosemu2 cd-rom, next free, network skipped",
     "lredir2 -nC linux\\fs/media/cdrom\nlredir e: linux\\fs/cd c\nlredir g: \\\\server\\share\nlredir h: linux\\fs/ok\n",
     {"H:=/ok"}, "", 3},
    {"dosemu2 relative", "lredir d: linux\\fs${HOME}/dos\n", {}, "line 1: D: \"${HOME}/dos\" is a relative", 0},
    {"dosemu2 nothing", "@echo off\r\npath c:\\bin\r\n", {}, "no drive is redirected", 0},
    {"empty", "", {}, "no drive is redirected", 0},
};

TEST(EmulatorDrives, ReadsDosboxAndDosemu2SetUps) {
  for (const SetUpCase& c : Cases) {
    EmulatorMounts mounts;
    std::string error;
    // The home directory "/home/sysop" is what the "dosbox home" case expects "~" to become.
    const bool read = ReadEmulatorMounts(c.text, HostPaths::Posix, "/home/sysop", mounts, error);
    EXPECT_EQ(read, std::string(c.refusal).empty()) << c.label << ": " << error;
    if (read) {
      EXPECT_EQ(mounts.Drives, c.drives) << c.label;
    } else {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.label << ": " << error;
      // A refusal must fit on one line.
      EXPECT_EQ(error.find('\n'), std::string::npos) << c.label;
    }
    // Notes are counted on refusals too: "only a cd-rom" refuses and still leaves its one note.
    EXPECT_EQ(mounts.Notes.size(), c.notes) << c.label;
    for (const std::string& note : mounts.Notes) EXPECT_TRUE(note.starts_with("line ")) << c.label << ": " << note;
  }
}

// Under the Windows style, directories are kept exactly as written, a lower-case drive included,
// and quotes around blanks are removed.
TEST(EmulatorDrives, WindowsDirectoriesOfDosboxOnWindows) {
  EmulatorMounts mounts;
  std::string error;
  ASSERT_TRUE(ReadEmulatorMounts("[autoexec]\nmount d c:\\bbs\nmount e \"C:\\Door Games\"\n", HostPaths::Windows, "",
                                 mounts, error))
      << error;
  EXPECT_EQ(mounts.Drives, (std::vector<std::string>{"D:=c:\\bbs", "E:=C:\\Door Games"}));
  // This second read reuses mounts and error; only its refusal of the relative "bbs" is checked.
  EXPECT_FALSE(ReadEmulatorMounts("[autoexec]\nmount d bbs\n", HostPaths::Windows, "", mounts, error));
}

}  // namespace
}  // namespace vz
