/*
 * Tests how drive letters are tied to host directories, and how host names convert between code
 * page 437 text and UTF-8. Each ReadDriveMap case builds real directories in a TempDirectory, then
 * checks the accepted flag, the error text (whole or in part) and the resulting Roots. Drive
 * entries can come from the --drive values, the environment text and an emulator's set-up file.
 * Where the same letter comes from more than one of these, the command line's entry is the one
 * kept.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/directories.h"
#include "sys/host_names.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

// One call's inputs and its expected outcome. An unset environment is std::nullopt, passed as a
// null pointer. This differs from "", which is set but empty; both are accepted and give no roots.
struct ArgumentsCase {
  std::vector<std::string> drives;     // the --drive values
  std::optional<std::string> environment;
  std::map<char, std::string> roots;
  std::string error;                   // "" when accepted
};

TEST(ReadDriveMap, FromTheEnvironmentThenTheCommandLine) {
  TempDirectory dir;
  const std::string a = dir.Dir() + "a";
  const std::string b = dir.Dir() + "b b";  // a space in a directory
  std::filesystem::create_directory(a);
  std::filesystem::create_directory(b);
  std::filesystem::create_directory(dir.Dir() + "\xC3\xA9t\xC3\xA9");  // "été" on disk
  // Accepted roots get an upper-case letter and exactly one trailing "/". In the fifth case
  // --drive's D: replaces the environment's D:, while the environment's C: is kept, so the
  // override works letter by letter. The "é" case expects the root in its converted text form
  // rather than the bytes on disk. The last case shows that ".." is resolved before the existence
  // check, so the error names b + "/x/".
  const ArgumentsCase cases[] = {
      {{}, std::nullopt, {}, ""},
      {{}, "", {}, ""},
      {{"D:=" + a}, std::nullopt, {{'D', a + "/"}}, ""},
      {{"d:=" + a, "E:=" + b + "/"}, std::nullopt, {{'D', a + "/"}, {'E', b + "/"}}, ""},
      {{"D:=" + a}, "D:=" + b + ";C:=" + a, {{'C', a + "/"}, {'D', a + "/"}}, ""},
      {{"D:=" + dir.Dir() + "\xC3\xA9t\xC3\xA9"}, std::nullopt, {{'D', dir.Dir() + "\x82t\x82/"}}, ""},
      {{"D:" + a}, std::nullopt, {}, "--drive: drive \"D:" + a + "\" lacks the \"=\" before its directory, as in D:=/srv/bbs"},
      {{"D:=relative"}, std::nullopt, {}, "--drive: drive \"D:=relative\" needs an absolute directory, as in D:=/srv/bbs"},
      {{}, "X=/srv", {}, "VAZAZIZI_DRIVES: drive \"X=/srv\" does not start with a drive letter and a colon, as in D:=/srv/bbs"},
      {{"D:=" + a + "/missing"}, std::nullopt, {}, "drive D:=" + a + "/missing/: no such directory"},
      {{"D:=" + a + "/../b b/x"}, std::nullopt, {}, "drive D:=" + b + "/x/: no such directory"},
  };
  for (const ArgumentsCase& c : cases) {
    DriveMap map;
    std::string error;
    // A missing environment value becomes nullptr, so ReadDriveMap can tell "unset" apart from
    // "set to nothing".
    const bool accepted = ReadDriveMap(c.drives, c.environment ? c.environment->c_str() : nullptr, map, error);
    // Streaming the expected error makes a wrong accept/refuse verdict show which message was
    // meant.
    EXPECT_EQ(accepted, c.error.empty()) << c.error;
    EXPECT_EQ(error, c.error);
    // Roots are only compared after acceptance; the map's contents after a refusal are not pinned
    // down.
    if (accepted) {
      EXPECT_EQ(map.Roots, c.roots);
    }
  }
}

// The set-up file fills the letters that --drive leaves open. Refusals about the file itself name
// it. Each skipped line in the file becomes a note that carries the file name and its line.
TEST(ReadDriveMap, FromAnEmulatorsSetUpFileUnderTheCommandLine) {
  TempDirectory dir;
  const std::string a = dir.Dir() + "a";
  const std::string b = dir.Dir() + "b";
  std::filesystem::create_directory(a);
  std::filesystem::create_directory(b);
  // Two directory mounts, one of them quoted, plus an imgmount line. The imgmount line is skipped
  // and is the single note expected for dosbox.conf.
  WriteFileBytes(dir.Path() / "dosbox.conf",
                 "[autoexec]\nmount c " + a + "\nmount d \"" + b + "\"\nimgmount e /x.iso -t iso\n");
  // The file parses, but its one mount points at a directory that does not exist, so the check on
  // the directory refuses it.
  WriteFileBytes(dir.Path() / "missing.conf", "[autoexec]\nmount c " + a + "/gone\n");
  WriteFileBytes(dir.Path() / "none.bat", "@echo off\r\n");
  struct {
    std::string file;
    std::vector<std::string> drives;
    std::map<char, std::string> roots;
    std::string error;  // part of the one-line refusal; "" when accepted
    // How many notes the read must leave behind.
    size_t notes;
  } const cases[] = {
      {"dosbox.conf", {}, {{'C', a + "/"}, {'D', b + "/"}}, "", 1},
      {"dosbox.conf", {"D:=" + a}, {{'C', a + "/"}, {'D', a + "/"}}, "", 1},  // --drive wins
      {"missing.conf", {}, {}, "drive C:=" + a + "/gone/: no such directory", 0},
      {"none.bat", {}, {}, "--drives-from none.bat: no drive is redirected", 0},
      {"nowhere.conf", {}, {}, "--drives-from nowhere.conf: No such file", 0},
      {".", {}, {}, "--drives-from .: not a regular file", 0},
  };
  for (const auto& c : cases) {
    DriveMap map;
    std::string error;
    std::vector<std::string> notes;
    const bool accepted = ReadDriveMap(c.drives, nullptr, map, error, c.file, &notes);
    EXPECT_EQ(accepted, c.error.empty()) << c.file << ": " << error;
    // The expected text only has to occur somewhere in the error. With "" this always holds, so
    // accepted cases do not pin the error text.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    if (accepted) {
      EXPECT_EQ(map.Roots, c.roots) << c.file;
    }
    EXPECT_EQ(notes.size(), c.notes) << c.file;
    // Every note names the set-up file as given, followed by the line it comes from.
    for (const std::string& note : notes) EXPECT_TRUE(note.starts_with("--drives-from " + c.file + ": line ")) << note;
  }
}

// Each pair must convert both ways, so the conversion round-trips for these characters.
TEST(HostNames, CodePage437TextAndUtf8NamesBothWays) {
  struct {
    const char* text;
    const char* name;
  } const cases[] = {{"/srv/lord/", "/srv/lord/"},
                     {"/srv/l\x94rd/", "/srv/l\xC3\xB6rd/"},                   // ö
                     {"\x80\xE1\xFF", "\xC3\x87\xC3\x9F\xC2\xA0"},            // Ç ß and the blank of 255
                     {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"}};                // ░ █
  for (const auto& c : cases) {
    EXPECT_EQ(HostName(c.text), c.name) << c.text;
    EXPECT_EQ(TextOfHostName(c.name), c.text) << c.name;
  }
  // Names the code page cannot show, or that are not UTF-8 at all.
  EXPECT_EQ(TextOfHostName("a\xE2\x82\xAC" "b"), "a?b");  // €
  // Each of the two stray bytes after "a" becomes its own "?".
  EXPECT_EQ(TextOfHostName("a\xFF\xC3"), "a??");
  EXPECT_EQ(TextOfHostName("\xE2\x98\xBA"), "?");  // ☺ is a control byte in the code page
}

}  // namespace
}  // namespace vz
