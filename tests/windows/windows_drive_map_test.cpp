// The drive map with Windows directories (DOSBox on Windows mounts "C:\bbs" as a DOS drive).
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "app/directories.h"
#include "sys/drive_map.h"
#include "sys/host_names.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/windows/windows_file_system.h"
#include "tests/windows/windows_support.h"

namespace vz {
namespace {
using namespace vz::test;

DriveMap Map(std::initializer_list<const char*> entries) {
  DriveMap map;
  std::string error;
  for (const char* entry : entries) EXPECT_TRUE(ParseDriveArgument(entry, map, error)) << entry << ": " << error;
  return map;
}

TEST(WindowsDriveMap, TakesWindowsDirectoriesEitherSeparatorAnyCase) {
  // D: is the BBS's tree; its doors are E:, nested inside it, written in another case and with "/".
  const DriveMap map = Map({"D:=C:\\bbs", "e:=c:/BBS/Doors/", "F:=C:\\"});
  EXPECT_EQ(map.Roots.at('D'), "C:\\bbs\\");
  EXPECT_EQ(map.Roots.at('E'), "C:\\BBS\\Doors\\");
  EXPECT_EQ(map.Roots.at('F'), "C:\\");
  struct {
    const char* typed;
    const char* text;     // stored and shown
    const char* host;     // the directory on Windows
    const char* refusal;  // "" when accepted
  } const cases[] = {
      // DOS to Windows.
      {"D:\\XTRN\\LORD", "D:\\XTRN\\LORD\\", "C:\\bbs\\XTRN\\LORD\\", ""},
      {"e:/gorvo/", "E:\\GORVO\\", "C:\\BBS\\Doors\\GORVO\\", ""},
      {"D:\\..\\..\\LORD", "D:\\LORD\\", "C:\\bbs\\LORD\\", ""},
      // Windows to DOS: in any case, with either separator; the longest mapped directory wins.
      {"C:\\bbs\\xtrn\\lord", "D:\\XTRN\\LORD\\", "C:\\bbs\\xtrn\\lord\\", ""},
      {"c:/BBS/XTRN/Lord/", "D:\\XTRN\\LORD\\", "C:\\BBS\\XTRN\\Lord\\", ""},
      {"C:\\Bbs\\doors\\gorvo", "E:\\GORVO\\", "C:\\Bbs\\doors\\gorvo\\", ""},
      {"C:\\bbs", "D:\\", "C:\\bbs\\", ""},
      {"C:\\games\\lord", "F:\\GAMES\\LORD\\", "C:\\games\\lord\\", ""},
      {"lord", "D:\\XTRN\\LORD\\", "C:\\bbs\\xtrn\\lord\\", ""},  // from the current directory
      {"..\\doors\\", "E:\\", "C:\\bbs\\doors\\", ""},
      // Refusals.
      {"C:\\bbs\\gorvo-wixtel\\", "", "", "\"gorvo-wixtel\" is no DOS 8.3 name: rename it, or map a drive onto it."},
      {"C:\\Program Files\\LORD", "", "", "\"Program Files\" is no DOS 8.3 name: rename it, or map a drive onto it."},
      {"Q:\\LORD", "", "", "Drive Q: is not mapped: start me with --drive Q:=<its directory>."},
      {"D:\\MY LORD", "", "", "\"MY LORD\" is no DOS 8.3 name: rename it, or map a drive onto it."},
  };
  for (const auto& c : cases) {
    const DirectoryForms forms = MapDirectory(map, c.typed, "C:\\bbs\\xtrn\\");
    EXPECT_EQ(forms.Refusal, c.refusal) << c.typed;
    if (std::string(c.refusal).empty()) {
      EXPECT_EQ(forms.Text, c.text) << c.typed;
      EXPECT_EQ(forms.Host, c.host) << c.typed;
    }
  }
  const DriveMap bbsOnly = Map({"D:=C:\\bbs"});
  EXPECT_EQ(MapDirectory(bbsOnly, "X:\\bbs2\\lord", "C:\\").Refusal,
            "Drive X: is not mapped: start me with --drive X:=<its directory>.");
  EXPECT_EQ(MapDirectory(bbsOnly, "\\\\server\\bbs\\lord", "C:\\bbs\\").Refusal,
            "\\\\server\\bbs\\lord\\ is on no mapped drive (--drive).");
  // A path from the top of the current drive, and a network share as a mapped directory.
  EXPECT_EQ(MapDirectory(bbsOnly, "\\BBS\\LORD", "C:\\work\\").Text, "D:\\LORD\\");
  const DriveMap share = Map({"N:=\\\\server\\bbs"});
  const DirectoryForms onShare = MapDirectory(share, "\\\\SERVER\\BBS\\..\\..\\lord", "C:\\");
  EXPECT_EQ(onShare.Refusal, "\\\\SERVER\\lord\\ is on no mapped drive (--drive).");
  EXPECT_EQ(MapDirectory(share, "N:\\LORD", "C:\\").Host, "\\\\server\\bbs\\LORD\\");
}

TEST(WindowsDriveMap, RefusesRootsThatAreNoWindowsDirectory) {
  struct {
    const char* value;
    const char* error;
  } const cases[] = {
      {"D:=bbs", "drive \"D:=bbs\" needs an absolute directory, as in D:=C:\\bbs"},
      {"D:=/srv/bbs", "drive \"D:=/srv/bbs\" needs an absolute directory, as in D:=C:\\bbs"},
      {"D:=C:bbs", "drive \"D:=C:bbs\" needs an absolute directory, as in D:=C:\\bbs"},
      {"D=C:\\bbs", "drive \"D=C:\\bbs\" does not start with a drive letter and a colon, as in D:=C:\\bbs"},
      {"D:C:\\bbs", "drive \"D:C:\\bbs\" lacks the \"=\" before its directory, as in D:=C:\\bbs"},
  };
  for (const auto& c : cases) {
    DriveMap map;
    std::string error;
    EXPECT_FALSE(ParseDriveArgument(c.value, map, error)) << c.value;
    EXPECT_EQ(error, c.error) << c.value;
    EXPECT_TRUE(map.Empty()) << c.value;
  }
}

// Names reach the disk in UTF-16 from the UTF-8 host names; the map and the screens hold code
// page 437.
TEST(WindowsDriveMap, ANonAsciiRootReachesItsFiles) {
  WindowsTempDirectory directory;
  CreateDirectoryW(L"Caf\u00e9", nullptr);
  CreateDirectoryW(L"Caf\u00e9\\lord", nullptr);
  WriteBytes(directory.Path() + "Caf\xc3\xa9\\lord\\LORD.EXE", "MZ");
  const std::string values[] = {"D:=" + directory.Path() + "Caf\xc3\xa9"};
  DriveMap map;
  std::string error;
  ASSERT_TRUE(ReadDriveMap(values, nullptr, map, error)) << error;
  EXPECT_EQ(map.Roots.at('D'), TextOfHostName(directory.Path()) + "Caf\x82\\");
  const DirectoryForms forms = MapDirectory(map, "d:\\lord", "");
  ASSERT_EQ(forms.Refusal, "");
  EXPECT_EQ(forms.Text, "D:\\LORD\\");
  ResetRuntime();
  EXPECT_TRUE(FileExists(HostName(forms.Host + "lord.exe")));
  const std::string missing[] = {"D:=" + directory.Path() + "Cafe"};
  DriveMap none;
  EXPECT_FALSE(ReadDriveMap(missing, nullptr, none, error));
  EXPECT_EQ(error, "drive D:=" + directory.Path() + "Cafe\\: no such directory");
}

TEST(WindowsDriveMap, TheCurrentDirectoryIsAWindowsPath) {
  WindowsTempDirectory directory;
  EXPECT_EQ(std::string(CurrentDirectory()), directory.Path());
}

}  // namespace
}  // namespace vz
