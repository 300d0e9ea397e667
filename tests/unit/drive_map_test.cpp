/*
 * Tests the drive map. ParseDriveArgument and ParseDriveList build a DriveMap from "X:=directory"
 * entries. MapDirectory then turns a typed directory, given either in DOS form or as a host path,
 * into a DOS Text, a Host directory and the Root it lies under, or into a one-line Refusal. The
 * shared BbsMap nests E: inside D: and maps C: to "/", so choosing between overlapping roots gets
 * exercised. IsDosName's 8.3 rule is what the name refusals rest on. A Windows-style map runs the
 * same rules with backslashes and without regard to case.
 */
#include <gtest/gtest.h>

#include <string>

#include "sys/drive_map.h"

namespace vz {
namespace {

// Parses each entry into one shared map. It uses EXPECT rather than ASSERT, so a bad entry records
// a failure while the map is still returned with the entries that did parse.
DriveMap Map(std::initializer_list<const char*> entries) {
  DriveMap map;
  std::string error;
  for (const char* entry : entries) EXPECT_TRUE(ParseDriveArgument(entry, map, error)) << entry << ": " << error;
  return map;
}

// Text and host are only checked when refusal is empty.
struct MapCase {
  const char* typed;
  const char* text;     // stored and shown
  const char* host;     // the directory on this system
  const char* refusal;  // "" when accepted
};

// D: is the BBS's tree, with its door directory mapped again as E:, nested inside it.
const DriveMap BbsMap = Map({"D:=/srv/sbbs", "e:=/srv/sbbs/xtrn/doors/", "C:=/"});

// Runs each MapCase below against BbsMap.
class MapDirectoryCases : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapDirectoryCases, GivesBothFormsOrARefusal) {
  const MapCase& c = GetParam();
  // The current directory "/srv/sbbs/xtrn/" is what a relative name such as "lord" is joined to.
  const DirectoryForms forms = MapDirectory(BbsMap, c.typed, "/srv/sbbs/xtrn/");
  EXPECT_EQ(forms.Refusal, c.refusal) << c.typed;
  if (std::string(c.refusal).empty()) {
    EXPECT_EQ(forms.Text, c.text) << c.typed;
    EXPECT_EQ(forms.Host, c.host) << c.typed;
  }
}

// DOS input keeps the root's spelling and appends the upper-cased DOS names, so "d:\xtrn\lord"
// becomes host "/srv/sbbs/XTRN/LORD/". Host input keeps its own case in Host and is upper-cased
// only in Text. "/srv/sbbs/xtrn/doors/gorvo" lies under both D: ("/srv/sbbs/") and E:
// ("/srv/sbbs/xtrn/doors/"); E: is longer, so the text is "E:\GORVO\". "/home/bbs/lord" lies only
// under C:="/".
INSTANTIATE_TEST_SUITE_P(
    UnderAMap, MapDirectoryCases,
    ::testing::Values(
        // DOS to this system: any case and separator, the trailing one added.
        MapCase{"D:\\XTRN\\LORD\\", "D:\\XTRN\\LORD\\", "/srv/sbbs/XTRN/LORD/", ""},
        MapCase{"d:\\xtrn\\lord", "D:\\XTRN\\LORD\\", "/srv/sbbs/XTRN/LORD/", ""},
        MapCase{"D:/xtrn/lord/", "D:\\XTRN\\LORD\\", "/srv/sbbs/XTRN/LORD/", ""},
        MapCase{"D:\\", "D:\\", "/srv/sbbs/", ""},
        MapCase{"D:", "D:\\", "/srv/sbbs/", ""},
        MapCase{"E:\\GORVO\\.\\..\\GORVO", "E:\\GORVO\\", "/srv/sbbs/xtrn/doors/GORVO/", ""},
        MapCase{"D:\\LORD.V4\\", "D:\\LORD.V4\\", "/srv/sbbs/LORD.V4/", ""},
        // This system to DOS: the longest mapped directory wins, trailing separators either way.
        MapCase{"/srv/sbbs/xtrn/lord/", "D:\\XTRN\\LORD\\", "/srv/sbbs/xtrn/lord/", ""},
        MapCase{"/srv/sbbs/xtrn/lord", "D:\\XTRN\\LORD\\", "/srv/sbbs/xtrn/lord/", ""},
        MapCase{"/srv/sbbs/xtrn/doors/gorvo", "E:\\GORVO\\", "/srv/sbbs/xtrn/doors/gorvo/", ""},
        MapCase{"/srv/sbbs/xtrn/doors", "E:\\", "/srv/sbbs/xtrn/doors/", ""},
        MapCase{"/srv/sbbs", "D:\\", "/srv/sbbs/", ""},
        MapCase{"/srv//sbbs/./xtrn/../xtrn/lord", "D:\\XTRN\\LORD\\", "/srv/sbbs/xtrn/lord/", ""},
        MapCase{"lord", "D:\\XTRN\\LORD\\", "/srv/sbbs/xtrn/lord/", ""},  // from the current directory
        MapCase{"/home/bbs/lord", "C:\\HOME\\BBS\\LORD\\", "/home/bbs/lord/", ""},
        MapCase{"", "", "", ""},  // the current directory, as without a map
        // Refusals, each naming what is wrong and what to do.
        MapCase{"/srv/sbbs/xtrn/gorvo-wixtel/", "", "", "\"gorvo-wixtel\" is no DOS 8.3 name: rename it, or map a drive onto it."},
        MapCase{"/srv/sbbs/Doors2024", "", "", "\"Doors2024\" is no DOS 8.3 name: rename it, or map a drive onto it."},
        MapCase{"D:\\XTRN\\LORD.EXE.OLD", "", "", "\"LORD.EXE.OLD\" is no DOS 8.3 name: rename it, or map a drive onto it."},
        MapCase{"D:\\MY LORD", "", "", "\"MY LORD\" is no DOS 8.3 name: rename it, or map a drive onto it."},
        MapCase{"D:\\LORD.\\", "", "", "\"LORD.\" is no DOS 8.3 name: rename it, or map a drive onto it."},
        MapCase{"D:\\XTRN\\.LORD", "", "", "\".LORD\" is no DOS 8.3 name: rename it, or map a drive onto it."},
        MapCase{"Q:\\LORD\\", "", "", "Drive Q: is not mapped: start me with --drive Q:=<its directory>."},
        MapCase{"\\XTRN\\LORD\\", "", "", "A DOS directory needs its drive letter, as in D:\\LORD\\."},
        // Names beyond ASCII (code page 437 here, as typed) reach no DOS program the same way
        // under every emulator.
        MapCase{"/srv/sbbs/xtrn/l\x94rd", "", "", "\"l\x94rd\" is no DOS 8.3 name (letters beyond ASCII): rename it, or map a drive onto it."},
        MapCase{"D:\\L\x99RD", "", "", "\"L\x99RD\" is no DOS 8.3 name (letters beyond ASCII): rename it, or map a drive onto it."}));

// Root is the mapped directory whose drive letter the text uses, and the host form always begins
// with it.
TEST(MapDirectory, NamesTheMappedDirectoryThatHoldsIt) {
  const struct {
    const char* typed;
    const char* root;
  } cases[] = {
      {"D:\\XTRN\\LORD", "/srv/sbbs/"},
      {"/srv/sbbs/xtrn/lord", "/srv/sbbs/"},
      {"E:\\GORVO", "/srv/sbbs/xtrn/doors/"},
      {"/srv/sbbs/xtrn/doors/gorvo/", "/srv/sbbs/xtrn/doors/"},  // the longest mapped directory
      {"/home/bbs/", "/"},
  };
  for (const auto& c : cases) {
    // Every typed value here is absolute or has a drive letter, so the current directory "/" is
    // never used.
    const DirectoryForms forms = MapDirectory(BbsMap, c.typed, "/");
    EXPECT_EQ(forms.Refusal, "") << c.typed;
    EXPECT_EQ(forms.Root, c.root) << c.typed;
    EXPECT_TRUE(forms.Host.starts_with(forms.Root)) << c.typed;
  }
}

// A match needs whole directory names: "/srv/sbbs2/" shares the text of "/srv/sbbs" but is not
// inside "/srv/sbbs/". A long directory is shortened in the message; here it becomes its first 28
// characters followed by "...".
TEST(MapDirectory, OutsideEveryMappedDirectoryIsRefused) {
  const DriveMap map = Map({"D:=/srv/sbbs"});
  EXPECT_EQ(MapDirectory(map, "/srv/sbbs2/lord/", "/").Refusal, "/srv/sbbs2/lord/ is on no mapped drive (--drive).");
  EXPECT_EQ(MapDirectory(map, "/home/bbs/a/very/long/way/to/lord/", "/").Refusal,
            "/home/bbs/a/very/long/way/to... is on no mapped drive (--drive).");
}

// A relative directory is the absolute one it names from the current directory, as text.
TEST(MapDirectory, WithoutAMapTheTypedTextGetsItsSeparatorAndARelativeOneItsPlace) {
  // With no map there are no refusals, and Text equals Host. An absolute name keeps "." and ".."
  // as typed. A relative one is joined to the current directory and resolved, and ".." stops at
  // "/": "./a/../../../../lord//x/" from "/srv/cwd/" gives "/lord/x/". DOS-looking text is treated
  // as a relative host name.
  const DriveMap none;
  struct {
    const char* typed;
    const char* current;
    const char* both;
  } const cases[] = {{"/srv/lord", "/cwd/", "/srv/lord/"},
                     {"/srv/lord/", "/cwd/", "/srv/lord/"},
                     {"/srv/../lord/./x", "/cwd/", "/srv/../lord/./x/"},  // absolute: as typed
                     {"lord", "/srv/bbs/cwd/", "/srv/bbs/cwd/lord/"},
                     {"../lord", "/srv/bbs/cwd/", "/srv/bbs/lord/"},
                     {"./a/../../../../lord//x/", "/srv/cwd/", "/lord/x/"},
                     {"..", "/srv/bbs/cwd/", "/srv/bbs/"},
                     {"door games/lord", "/srv/", "/srv/door games/lord/"},
                     {"lord", "./", "lord/"},  // no name for the current directory: as typed
                     {"/srv/gorvo-wixtel", "/cwd/", "/srv/gorvo-wixtel/"},
                     {"D:\\LORD", "/cwd/", "/cwd/D:\\LORD/"},
                     {"", "/cwd/", ""}};
  for (const auto& c : cases) {
    const DirectoryForms forms = MapDirectory(none, c.typed, c.current);
    EXPECT_EQ(forms.Text, c.both) << c.typed;
    EXPECT_EQ(forms.Host, c.both) << c.typed;
    EXPECT_EQ(forms.Refusal, "") << c.typed;
  }
}

// Each refusal quotes the value it was given, and the map stays empty.
TEST(DriveArguments, MalformedValuesAreRefusedWithTheirReason) {
  struct {
    const char* value;
    const char* error;
  } const cases[] = {
      {"=/srv/sbbs", "drive \"=/srv/sbbs\" does not start with a drive letter and a colon, as in D:=/srv/bbs"},
      {"1:=/srv", "drive \"1:=/srv\" does not start with a drive letter and a colon, as in D:=/srv/bbs"},
      {"DD:=/srv", "drive \"DD:=/srv\" does not start with a drive letter and a colon, as in D:=/srv/bbs"},
      {"D:/srv/sbbs", "drive \"D:/srv/sbbs\" lacks the \"=\" before its directory, as in D:=/srv/bbs"},
      {"D:", "drive \"D:\" lacks the \"=\" before its directory, as in D:=/srv/bbs"},
      {"D:=srv/sbbs", "drive \"D:=srv/sbbs\" needs an absolute directory, as in D:=/srv/bbs"},
      {"D:=", "drive \"D:=\" needs an absolute directory, as in D:=/srv/bbs"},
      {"", "drive \"\" does not start with a drive letter and a colon, as in D:=/srv/bbs"},
  };
  for (const auto& c : cases) {
    DriveMap map;
    std::string error;
    EXPECT_FALSE(ParseDriveArgument(c.value, map, error)) << c.value;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(map.Empty()) << c.value;
  }
}

TEST(DriveArguments, ListsSeparateEntriesBySemicolonsAndKeepSpaces) {
  DriveMap map;
  std::string error;
  // Empty entries between ";;" are skipped. Within one list the later D: replaces the earlier
  // "d:", so D: ends as "/srv/sbbs/".
  ASSERT_TRUE(ParseDriveList("d:=/srv/my bbs;;C:=/home/bbs/.dosemu/drive_c/;D:=/srv/sbbs", map, error)) << error;
  EXPECT_EQ(map.Roots, (std::map<char, std::string>{{'C', "/home/bbs/.dosemu/drive_c/"}, {'D', "/srv/sbbs/"}}));
  // An empty list is accepted and leaves the entries already in the map alone.
  ASSERT_TRUE(ParseDriveList("", map, error));
  EXPECT_EQ(map.Roots.size(), 2u);
  // Blanks around an entry are dropped; those inside a directory stay.
  DriveMap spaced;
  ASSERT_TRUE(ParseDriveList(" D:=/srv/my bbs ;\tC:=/x\t; ", spaced, error)) << error;
  EXPECT_EQ(spaced.Roots, (std::map<char, std::string>{{'C', "/x/"}, {'D', "/srv/my bbs/"}}));
  // One bad entry refuses the whole list, and the error quotes only that entry. The map's state
  // after the refusal is not checked.
  EXPECT_FALSE(ParseDriveList("C:=/x;D=/y", map, error));
  EXPECT_EQ(error, "drive \"D=/y\" does not start with a drive letter and a colon, as in D:=/srv/bbs");
}

// The same rules over Windows directories (DOSBox on Windows), checked here too so that every
// build runs them; the Windows build's own tests run them against its file system.
TEST(MapDirectory, WindowsDirectoriesInAnyCaseWithEitherSeparator) {
  DriveMap map;
  map.Style = HostPaths::Windows;
  std::string error;
  for (const char* entry : {"D:=c:\\bbs", "E:=C:/BBS/Doors/"})
    ASSERT_TRUE(ParseDriveArgument(entry, map, error)) << entry << ": " << error;
  EXPECT_EQ(map.Roots, (std::map<char, std::string>{{'D', "C:\\bbs\\"}, {'E', "C:\\BBS\\Doors\\"}}));
  struct {
    const char* typed;
    const char* text;
    const char* host;
    const char* refusal;
  } const cases[] = {
      {"d:\\xtrn\\lord", "D:\\XTRN\\LORD\\", "C:\\bbs\\XTRN\\LORD\\", ""},
      {"C:\\BBS\\xtrn\\lord", "D:\\XTRN\\LORD\\", "C:\\BBS\\xtrn\\lord\\", ""},
      {"c:/bbs/doors/gorvo/", "E:\\GORVO\\", "C:\\bbs\\doors\\gorvo\\", ""},
      {"..\\..\\..\\..\\bbs\\lord", "D:\\LORD\\", "C:\\bbs\\lord\\", ""},
      {"\\bbs\\lord", "D:\\LORD\\", "C:\\bbs\\lord\\", ""},
      {"C:\\bbs\\Doors2024", "", "", "\"Doors2024\" is no DOS 8.3 name: rename it, or map a drive onto it."},
      {"C:\\games\\lord", "", "", "Drive C: is not mapped: start me with --drive C:=<its directory>."},
      {"\\\\server\\bbs", "", "", "\\\\server\\bbs\\ is on no mapped drive (--drive)."},
  };
  for (const auto& c : cases) {
    // Host names match roots without regard to case, and the host form keeps the typed case apart
    // from the drive letter. The relative "..\..\..\..\bbs\lord", taken from "C:\bbs\xtrn\", stops
    // at "C:\". "\bbs\lord" takes the current directory's drive. "C:\games\lord" is under no root,
    // and its refusal reads C: as an unmapped DOS drive.
    const DirectoryForms forms = MapDirectory(map, c.typed, "C:\\bbs\\xtrn\\");
    EXPECT_EQ(forms.Refusal, c.refusal) << c.typed;
    // Text is compared even for refusals, where it must be empty.
    EXPECT_EQ(forms.Text, c.text) << c.typed;
    if (std::string(c.refusal).empty()) {
      EXPECT_EQ(forms.Host, c.host) << c.typed;
    }
  }
  // A POSIX directory is not absolute under the Windows style, and the hint in the message
  // switches to a Windows example.
  DriveMap refused;
  refused.Style = HostPaths::Windows;
  EXPECT_FALSE(ParseDriveArgument("D:=/srv/bbs", refused, error));
  EXPECT_EQ(error, "drive \"D:=/srv/bbs\" needs an absolute directory, as in D:=C:\\bbs");
}

// A name has one to eight characters, then optionally a dot and one to three more. The listed
// punctuation and bytes above 127 are accepted. Blanks, control bytes, "+,;=[]" and the wildcard
// and shell characters are not. Names beyond ASCII pass here but are still refused by
// MapDirectory.
TEST(IsDosName, EightDotThree) {
  for (const char* good : {"LORD", "lord", "A", "GORVO.EXE", "12345678.123", "X.Y", "_$~!#%&-", "{A}@^`'(", "\x82T\xC9"})
    EXPECT_TRUE(IsDosName(good)) << good;
  for (const char* bad : {"", "123456789", "A.1234", "A.B.C", ".A", "A.", "A B", "A+B", "A,B", "A;B", "A=B", "A[1]",
                          "A\"B", "A*", "A?", "A|B", "A<B", "A\tB", "A\x7F"})
    EXPECT_FALSE(IsDosName(bad)) << bad;
}

}  // namespace
}  // namespace vz
