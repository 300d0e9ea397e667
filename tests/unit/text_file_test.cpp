/*
 * Checks the text files: binding a name, opening for reading, writing or appending, reading lines
 * ended by CR LF, LF or CR with Ctrl-Z as the end of the data, reading integers, writing lines
 * ended by CR LF and making filtered copies. The Try operations leave an error code pending for
 * TakeIoResult. The other operations end the program by throwing ProgramHalt, with a DOS-style
 * number in Runtime.ExitCode, when they fail or when a code is already pending. FaultyFileSystem
 * makes chosen calls fail or write short, and logs each call by kind so the tests can count reads
 * and writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "sys/text_file_io.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/headless.h"
#include "tests/support/text_file_steps.h"

namespace vz {
namespace {
using namespace vz::test;

class TextFileTest : public ::testing::Test {
 protected:
  Headless headless;
  TempDirectory directory;

  // The run-time error an automatic operation ended the program with (0: it did not).
  template <typename Operation>
  static int ErrorOf(Operation operation) {
    // Only ProgramHalt is caught; the runtime is reset after taking the code, so the next
    // operation in the same test is not stopped by a pending error. Any other exception reaches
    // the test.
    try {
      operation();
    } catch (const ProgramHalt&) {
      int code = Runtime.ExitCode;
      ResetRuntime();
      return code;
    }
    return 0;
  }
};

// ---- reading lines ----

struct LinesCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // what successive reads give
  // Holds one entry for each entry in lines.
  std::vector<bool> endAfter;      // AtEndOfFile after each read
};
// Lets the test framework name a failing case by its description.
void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.what; }

class ReadLineTest : public TextFileTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(ReadLineTest, ReadsLinesAndFindsTheEnd) {
  const LinesCase& c = GetParam();
  WriteFileBytes("list.txt", c.bytes);
  TextFile file;
  BindFile(file, "list.txt");
  OpenForReading(file);
  for (size_t i = 0; i < c.lines.size(); ++i) {
    // Each read starts from "junk", so a read that assigns nothing is seen. Reads past the end
    // give "" while AtEndOfFile stays true, as in the third read of "CR LF".
    ShortText line = "junk";
    ReadLine(file, line);
    EXPECT_EQ(line, c.lines[i]) << c.what << ", read " << i + 1;
    EXPECT_EQ(AtEndOfFile(file), c.endAfter[i]) << c.what << ", read " << i + 1;
  }
  CloseFile(file);
}

// ReadLine keeps the first 255 characters, 200 x and 55 y, and the next read starts at "next".
const std::string Long300 = std::string(200, 'x') + std::string(100, 'y');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineTest,
    ::testing::Values(
        LinesCase{"CR LF", "a\r\nb\r\n", {"a", "b", ""}, {false, true, true}},
        LinesCase{"lone LF", "a\nb\n", {"a", "b"}, {false, true}},
        LinesCase{"lone CR", "a\rb", {"a", "b", ""}, {false, true, true}},
        LinesCase{"mixed, empty lines between", "a\r\n\nb\r\rc", {"a", "", "b", "", "c"},
                  {false, false, false, false, true}},
        LinesCase{"LF CR is two line ends", "a\n\rb", {"a", "", "b"}, {false, false, true}},
        LinesCase{"Ctrl-Z ends the data and stays", "a\r\nb\x1A" "c\r\nd", {"a", "b", "", ""},
                  {false, true, true, true}},
        LinesCase{"Ctrl-Z first", "\x1A" "abc", {"", ""}, {true, true}},
        LinesCase{"Ctrl-Z after a line end", "a\r\n\x1A\r\nb", {"a", ""}, {true, true}},
        LinesCase{"no last line end", "last", {"last", ""}, {true, true}},
        LinesCase{"empty file", "", {"", ""}, {true, true}},
        LinesCase{"255 kept, rest of the line skipped", Long300 + "\r\nnext\r\n",
                  {Long300.substr(0, 255), "next"}, {false, true}}));

// A filtered copy looks at the lines ReadLine gives, up to the end of the data.
TEST_P(ReadLineTest, FilteringLooksAtTheSameLines) {
  const LinesCase& c = GetParam();
  WriteFileBytes("list.txt", c.bytes);
  TextFile file;
  BindFile(file, "list.txt");
  OpenForReading(file);
  TextFile copy;
  BindFile(copy, "copy.txt");
  CreateForWriting(copy);
  std::vector<std::string> looked;
  auto keep = [&](std::string_view line) {
    looked.emplace_back(line);
    return true;
  };
  FilterLines(file, copy, keep);
  CloseFile(copy);
  CloseFile(file);
  // last is the read after which the end is first reached, and the filter sees every line up to
  // and including it: for "CR LF", endAfter {false, true, true} gives last 1 and the lines {"a",
  // "b"}; for the empty file it gives last 0 and one empty line.
  const size_t last = static_cast<size_t>(std::find(c.endAfter.begin(), c.endAfter.end(), true) - c.endAfter.begin());
  EXPECT_EQ(looked, std::vector<std::string>(c.lines.begin(), c.lines.begin() + static_cast<std::ptrdiff_t>(last + 1)))
      << c.what;
}

TEST_F(TextFileTest, WholeLinesSurviveBufferBoundaries) {
  // Line ends and long lines that straddle the read buffer, with CR LF split across two reads.
  std::string longLine(200000, 'L');
  // 65535 bytes, so the line's CR is the 65536th byte, at the end of a 64 KiB read, and its LF
  // starts the next read.
  std::string straddling(64 * 1024 - 1, 's');  // its CR is the last byte of the first read
  WriteFileBytes("big.txt", straddling + "\r\n" + longLine + "\nz");
  TextFile file;
  BindFile(file, "big.txt");
  OpenForReading(file);
  TextFile copy;
  BindFile(copy, "copy.txt");
  CreateForWriting(copy);
  ShortText start;
  for (const std::string& expected : {straddling, longLine, std::string("z")}) {
    // ReadLineStart gives at most 255 characters; CopyRestOfLine copies the rest of the line and
    // ends it in the copy with CR LF, so the LF ending longLine becomes CR LF and "z", which has
    // no line end, gains one.
    ReadLineStart(file, start);
    EXPECT_EQ(start, expected.substr(0, 255));
    WriteText(copy, start);
    CopyRestOfLine(file, copy);
  }
  EXPECT_TRUE(AtEndOfFile(file));
  CloseFile(copy);
  EXPECT_EQ(ReadFileBytes("copy.txt"), straddling + "\r\n" + longLine + "\r\nz\r\n");
}

TEST_F(TextFileTest, LineEndsAreFoundAtEveryPlaceAmongNearMisses) {
  // Lines of every length up to three words and a bit, of bytes close to the line ends (tab,
  // Esc, bytes 25 and 27, high bytes), each ended in one of the three ways.
  const std::string fillers = "\t\x1b\x19\x1c\xff\x80\x7f a";
  // There are nine fillers. Line i of each length uses fillers[(i + shift + length) % 9], and the
  // end is chosen by (length + shift) % 3, so the three shifts give each length every kind of end:
  // length 1 and shift 0 is Esc ended by LF. Lengths 0 to 27 in three shifts make 84 lines.
  const std::string ends[] = {"\r\n", "\n", "\r"};
  std::string list, expectedCopy;
  std::vector<std::string> lines;
  for (size_t length = 0; length <= 27; ++length) {
    for (size_t shift = 0; shift < 3; ++shift) {
      std::string line;
      for (size_t i = 0; i < length; ++i) line += fillers[(i + shift + length) % fillers.size()];
      // An empty line ends in CR LF: after a lone CR, a lone LF would join it.
      const std::string& end = line.empty() ? ends[0] : ends[(length + shift) % 3];
      list += line + end;
      expectedCopy += line + "\r\n";
      lines.push_back(line);
    }
  }
  // The data ends at a Ctrl-Z within a line, among ordinary bytes.
  lines.push_back("0123456789a");
  // The last line is ended by Ctrl-Z but gets CR LF in the copy; the bytes after the Ctrl-Z are
  // not copied by these calls.
  expectedCopy += "0123456789a\r\n";
  WriteFileBytes("near.txt", list + "0123456789a\x1a" + "after the end of the data");
  TextFile file;
  BindFile(file, "near.txt");
  OpenForReading(file);
  TextFile copy;
  BindFile(copy, "copy.txt");
  CreateForWriting(copy);
  ShortText start;
  for (const std::string& expected : lines) {
    ReadLineStart(file, start);
    // Stops at the first mismatch, since every later line would be off by one.
    ASSERT_EQ(start, expected);
    WriteText(copy, start);
    CopyRestOfLine(file, copy);
  }
  EXPECT_TRUE(AtEndOfFile(file));
  CloseFile(copy);
  EXPECT_EQ(ReadFileBytes("copy.txt"), expectedCopy);
}

TEST_F(TextFileTest, AFilteredCopyHoldsTheKeptLinesWhole) {
  // Lines of every ending, a CR as the last byte of the first read, long lines, a Ctrl-Z.
  std::string list;
  std::vector<std::string> lines;
  const std::string ends[] = {"\r\n", "\n", "\r"};
  auto add = [&](const std::string& line, const std::string& end) {
    list += line + end;
    lines.push_back(line);
  };
  for (size_t i = 0; i < 3000; ++i) {
    // Every 97th line is 300 to 799 L's, longer than the 255 a filter sees; the others are "line
    // i" followed by i % 23 tabs. The ends rotate CR LF, LF, CR.
    const std::string line = i % 97 == 0 ? std::string(300 + i % 500, 'L') : "line " + std::to_string(i) + std::string(i % 23, '\t');
    add(line, ends[i % 3]);
  }
  // If list.size() % 65536 is 1000, the pad is 64535 bytes and its CR lands at k * 65536 + 65535,
  // the last byte of a 64 KiB block.
  add(std::string(64 * 1024 - 1 - list.size() % (64 * 1024), 's'), "\r\n");  // its CR ends a read
  add(std::string(200000, 'B'), "\n");
  add("x", "\r\n");
  add("last", "\x1a" "after the data");
  WriteFileBytes("list.txt", list);

  struct Filter {
    const char* what;
    // Given the line's index, the fate the filter returns for it.
    LineFate (*fate)(size_t line);
  };
  for (const Filter& filter :
       {Filter{"every line", [](size_t) { return LineFate::Keep; }},
        Filter{"none", [](size_t) { return LineFate::Drop; }},
        Filter{"not every fifth", [](size_t i) { return i % 5 != 2 ? LineFate::Keep : LineFate::Drop; }},
        Filter{"runs of three", [](size_t i) { return i / 3 % 2 == 0 ? LineFate::Keep : LineFate::Drop; }},
        // Held lines (the long ones too, and the one longer than a read) kept by the next line.
        Filter{"every line held", [](size_t) { return LineFate::Hold; }},
        Filter{"pairs, every third taken back",
               [](size_t i) { return i % 2 == 0 ? LineFate::Hold : i % 3 == 0 ? LineFate::DropWithHeld : LineFate::Keep; }},
        Filter{"held, then dropped alone or taken back",
               [](size_t i) { return i % 3 == 0 ? LineFate::Hold : i % 3 == 1 ? LineFate::Drop : LineFate::DropWithHeld; }},
        Filter{"every line held, every third taken back",
               [](size_t i) { return i % 3 == 2 ? LineFate::DropWithHeld : LineFate::Hold; }}}) {
    TextFile file;
    BindFile(file, "list.txt");
    OpenForReading(file);
    TextFile copy;
    BindFile(copy, "copy.txt");
    CreateForWriting(copy);
    size_t looked = 0;
    std::string expected;
    std::optional<size_t> held;  // the model: a held line goes to the copy unless the next takes it back
    auto keep = [&](std::string_view line) {
      // The filter sees at most the first 255 characters of a line, while the copy gets the whole
      // line.
      EXPECT_EQ(line, lines[looked].substr(0, 255)) << filter.what << ", line " << looked;
      const LineFate fate = filter.fate(looked);
      if (held && fate != LineFate::DropWithHeld) expected += lines[*held] + "\r\n";
      held.reset();
      if (fate == LineFate::Keep) expected += lines[looked] + "\r\n";
      if (fate == LineFate::Hold) held = looked;
      ++looked;
      return fate;
    };
    FilterLines(file, copy, keep);
    // A line still held when the data ends is written.
    if (held) expected += lines[*held] + "\r\n";
    // FilterLines copies everything from the Ctrl-Z on unchanged, unlike ReadLineStart and
    // CopyRestOfLine above.
    expected += "\x1a" "after the data";  // what follows the end of the data, as it is
    EXPECT_TRUE(AtEndOfFile(file));
    CloseFile(copy);
    CloseFile(file);
    EXPECT_EQ(looked, lines.size()) << filter.what;
    // Checked as a bool, so a mismatch does not print copies hundreds of kilobytes long.
    EXPECT_TRUE(ReadFileBytes("copy.txt") == expected) << filter.what;
  }
}

TEST_F(TextFileTest, AFilteredCopyEndsTheProgramOnAnErrorAndWritesNothingAfterIt) {
  WriteFileBytes("list.txt", "one\r\ntwo\r\n");
  auto keepAll = [](std::string_view) { return true; };
  TextFile file;
  BindFile(file, "list.txt");
  TextFile copy;
  BindFile(copy, "copy.txt");
  CreateForWriting(copy);
  // The list is bound but not open, so the copy halts with 104; once it is open, the pending 5
  // halts the copy before any line, and the copy file stays empty. A copy target opened for
  // reading gives 105.
  EXPECT_EQ(ErrorOf([&] { FilterLines(file, copy, keepAll); }), 104);  // not open for reading
  OpenForReading(file);
  SetIoError(run_error::FileAccessDenied);
  EXPECT_EQ(ErrorOf([&] { FilterLines(file, copy, keepAll); }), 5);  // a code pending
  CloseFile(copy);
  EXPECT_EQ(ReadFileBytes("copy.txt"), "");
  TextFile reading;
  BindFile(reading, "copy.txt");
  OpenForReading(reading);
  EXPECT_EQ(ErrorOf([&] { FilterLines(file, reading, keepAll); }), 105);  // not open for writing
  CloseFile(reading);
  CloseFile(file);
}

struct IntegerCase {
  std::string bytes;
  int32_t value;
  int error;             // 0 or 106
  // The line read after the integer; ReadInteger skips the rest of its own line.
  const char* lineAfter;  // the line read after the integer
};
void PrintTo(const IntegerCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.bytes); }

class ReadIntegerTest : public TextFileTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(ReadIntegerTest, ReadsOneNumberAndSkipsTheLine) {
  const IntegerCase& c = GetParam();
  WriteFileBytes("n.txt", c.bytes);
  TextFile file;
  BindFile(file, "n.txt");
  OpenForReading(file);
  // Starts at -1, so a value left unassigned is seen.
  int32_t value = -1;
  EXPECT_EQ(ErrorOf([&] { ReadInteger(file, value); }), c.error) << c.bytes;
  if (c.error != 0) return;
  EXPECT_EQ(value, c.value) << c.bytes;
  ShortText line;
  ReadLine(file, line);
  EXPECT_EQ(line, c.lineAfter) << c.bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIntegerTest,
    ::testing::Values(IntegerCase{"42\r\nnext", 42, 0, "next"},
                      IntegerCase{" \t-17 rest of line\r\nnext", -17, 0, "next"},
                      IntegerCase{"\r\n\r\n  \x01 7\nnext", 7, 0, "next"},  // blanks include line ends
                      IntegerCase{"+5\rnext", 5, 0, "next"},
                      IntegerCase{"2147483647", 2147483647, 0, ""},
                      IntegerCase{"-2147483648\r\n", INT32_MIN, 0, ""},
                      IntegerCase{"", 0, 0, ""},                    // at the end: 0, no error
                      IntegerCase{"  \r\n", 0, 0, ""},
                      IntegerCase{"\x1A" "5", 0, 0, ""},            // a Ctrl-Z is not skipped
                      IntegerCase{"5\x1A" "9", 5, 0, ""},           // it also ends the number
                      IntegerCase{std::string(31, '0') + "7", 7, 0, ""},  // 32 characters
                      IntegerCase{std::string(32, '0') + "7", 0, 106, ""},
                      IntegerCase{"2147483648", 0, 106, ""},
                      IntegerCase{"12abc", 0, 106, ""},
                      IntegerCase{"abc", 0, 106, ""},
                      IntegerCase{"-", 0, 106, ""},
                      IntegerCase{"+-3", 0, 106, ""},
                      IntegerCase{"0x10", 0, 106, ""},
                      IntegerCase{"1,5", 0, 106, ""}));

// ---- writing and appending ----

TEST_F(TextFileTest, WritesCrLfAndDecimalIntegers) {
  TextFile file;
  BindFile(file, "out.txt");
  CreateForWriting(file);
  WriteText(file, "dir/");
  WriteLineEnd(file);
  // INT32_MIN written as the expression -2147483647 - 1; WriteText adds no line end, so the file
  // ends with "0" and no CR LF.
  WriteText(file, IntToText(-2147483647 - 1));
  WriteLineEnd(file);
  WriteText(file, IntToText(0));
  CloseFile(file);
  EXPECT_EQ(ReadFileBytes("out.txt"), "dir/\r\n-2147483648\r\n0");

  CreateForWriting(file);  // empties it
  CloseFile(file);
  EXPECT_EQ(ReadFileBytes("out.txt"), "");
}

struct AppendCase {
  const char* what;
  std::string before;
  // The whole file after "NEW" and a line end are appended.
  std::string after;  // once "NEW" and a line end are appended
};
void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.what; }

class AppendTest : public TextFileTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, StartsOnAFreshLineBeforeAnyCtrlZ) {
  const AppendCase& c = GetParam();
  WriteFileBytes("log.txt", c.before);
  TextFile file;
  BindFile(file, "log.txt");
  OpenForAppending(file);
  WriteText(file, "NEW");
  WriteLineEnd(file);
  CloseFile(file);
  EXPECT_EQ(ReadFileBytes("log.txt"), c.after) << c.what;
}

// A Ctrl-Z cuts the file only when it lies among the last 128 bytes: after "p\r\n\x1A" and 127 q's
// it is the 128th byte from the end and is cut with all after it. One more q makes it the 129th,
// so it stays, and since the file then ends in 'q', CR LF is added before NEW.
const std::string Tail127(127, 'q');

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendTest,
    ::testing::Values(
        AppendCase{"ends in CR LF", "a\r\nb\r\n", "a\r\nb\r\nNEW\r\n"},
        AppendCase{"no last line end", "a\r\nb", "a\r\nb\r\nNEW\r\n"},
        AppendCase{"LF line ends", "a\nb\n", "a\nb\nNEW\r\n"},
        AppendCase{"a lone CR ends the line", "a\rb\r", "a\rb\rNEW\r\n"},
        AppendCase{"empty file", "", "NEW\r\n"},
        AppendCase{"Ctrl-Z after the last line", "a\r\n\x1A", "a\r\nNEW\r\n"},
        AppendCase{"cut at the first Ctrl-Z", "a\r\nb\x1A\x1Ajunk", "a\r\nb\r\nNEW\r\n"},
        AppendCase{"Ctrl-Z 128th from the end cuts", "p\r\n\x1A" + Tail127, "p\r\nNEW\r\n"},
        AppendCase{"Ctrl-Z 129th from the end stays", "p\r\n\x1A" + Tail127 + "q",
                   "p\r\n\x1A" + Tail127 + "q\r\nNEW\r\n"},
        AppendCase{"only a Ctrl-Z", "\x1A", "NEW\r\n"}));

TEST_F(TextFileTest, AnAppendGoesOutInOneWriteAndNothingWrittenChangesNothing) {
  WriteFileBytes("3rdparty.dat", "a\r\nb\x1A");
  {
    FaultyFileSystem fs;
    TextFile file;
    // The name differs from the file's in case, yet the append reaches "3rdparty.dat".
    BindFile(file, "3RDPARTY.DAT");
    OpenForAppending(file);
    CloseFile(file);  // nothing written: no cut, no line end
    EXPECT_EQ(ReadFileBytes("3rdparty.dat"), "a\r\nb\x1A");

    fs.Reset();
    OpenForAppending(file);
    WriteText(file, "C:/DOORS/GORVO/GORVO.EXE *");
    WriteLineEnd(file);
    WriteText(file, "`@G`4orvo `@W`4ixtel");
    WriteLineEnd(file);
    CloseFile(file);
    int writes = 0;
    // The line end after "b" and both new lines reach the file in a single Write call.
    for (const std::string& call : fs.Log()) writes += call == "Write";
    EXPECT_EQ(writes, 1);
  }
  EXPECT_EQ(ReadFileBytes("3rdparty.dat"), "a\r\nb\r\nC:/DOORS/GORVO/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
}

// ---- errors ----

struct ErrorCase {
  const char* what;
  int expected;
  void (*operation)(TextFile&);
  std::string name;
};
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what; }

// These wrappers give the four Try operations the one function type the case table holds.
void Read(TextFile& f) { TryOpenForReading(f); }
void Create(TextFile& f) { TryCreateForWriting(f); }
void Append(TextFile& f) { TryOpenForAppending(f); }
void Erase(TextFile& f) { TryEraseFile(f); }

class ErrorNumberTest : public TextFileTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorNumberTest, SystemErrorsBecomeDosNumbers) {
  const ErrorCase& c = GetParam();
  // Names such as "DIR" and "dir" find "Dir" whatever their case; a failed operation leaves the
  // file Closed with the number pending.
  std::filesystem::create_directory("Dir");
  WriteFileBytes("plain", "x");
  TextFile file;
  BindFile(file, c.name);
  c.operation(file);
  EXPECT_EQ(TakeIoResult(), c.expected) << c.what;
  EXPECT_EQ(file.Mode, FileMode::Closed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorNumberTest,
    ::testing::Values(ErrorCase{"missing file", 2, Read, "missing.txt"},
                      ErrorCase{"missing file to append to", 2, Append, "missing.txt"},
                      ErrorCase{"missing file to erase", 2, Erase, "missing.txt"},
                      ErrorCase{"missing directory", 3, Read, "nodir/x.txt"},
                      ErrorCase{"missing directory to create in", 3, Create, "nodir/x.txt"},
                      ErrorCase{"missing directory deeper", 3, Read, "dir/nodir/x.txt"},
                      ErrorCase{"a file used as a directory", 3, Read, "plain/x.txt"},
                      ErrorCase{"directory read as a file", 5, Read, "DIR"},
                      ErrorCase{"directory created as a file", 5, Create, "dir"},
                      ErrorCase{"directory appended to", 5, Append, "dir"},
                      ErrorCase{"directory erased", 5, Erase, "dir"}));

TEST_F(TextFileTest, FullDiskIs101) {
  TextFile file;
  BindFile(file, "full.txt");
  CreateForWriting(file);
  WriteText(file, "lost");
  FaultyFileSystem full;
  full.FailEvery("Write", ENOSPC);
  // The write fails only when FaultyFileSystem is in place, after WriteText, so the text is still
  // unwritten until CloseFile, which halts with 101.
  EXPECT_EQ(ErrorOf([&] { CloseFile(file); }), 101);
}

TEST_F(TextFileTest, AFailedWriteEndsTheCopyOfALongLineAtOnce) {
  // One line of 64 MiB (sparse on disk): a copy that went on reading after the disk was full
  // would read it all, a thousand reads.
  constexpr uintmax_t LineLength = uintmax_t{64} << 20;
  WriteFileBytes("list.txt", "");
  // resize_file extends the empty file with zero bytes, making one 64 MiB line with no line end.
  std::filesystem::resize_file("list.txt", LineLength);
  auto keepAll = [](std::string_view) { return true; };
  const std::function<void(TextFile&, TextFile&)> copies[] = {
      [&](TextFile& list, TextFile& copy) { FilterLines(list, copy, keepAll); },
      [](TextFile& list, TextFile& copy) {
        ShortText start;
        ReadLineStart(list, start);
        WriteText(copy, start);
        CopyRestOfLine(list, copy);
      },
  };
  for (const auto& copyLines : copies) {
    TextFile list;
    BindFile(list, "list.txt");
    OpenForReading(list);
    TextFile copy;
    BindFile(copy, "copy.txt");
    CreateForWriting(copy);
    FaultyFileSystem full;
    full.FailEvery("Write", ENOSPC);
    EXPECT_EQ(ErrorOf([&] { copyLines(list, copy); }), 101);
    const auto reads = std::ranges::count(full.Log(), std::string("Read"));
    // Only reads logged after the failing file system is in place are counted; each of the two
    // copying ways must stop within three of them, having read less than four buffers in all.
    EXPECT_LE(reads, 3) << "reads after the first failed write";
    EXPECT_LT(list.BytesRead, static_cast<off_t>(4 * text_file_io::BufferSize));
  }
}

TEST_F(TextFileTest, AnAppendCutShortByAFullDiskIsTakenBack) {
  auto append = [] {
    TextFile file;
    BindFile(file, "list.txt");
    OpenForAppending(file);
    WriteText(file, "a long new line");
    WriteLineEnd(file);
    CloseFile(file);
  };
  // The disk takes 4 bytes a write; the append's second write finds it full.
  int secondWrite = 0;
  WriteFileBytes("list.txt", "a\r\nb");
  {
    FaultyFileSystem dryRun;
    dryRun.ShortWrites(4);
    append();
    int writes = 0;
    for (size_t i = 0; i < dryRun.Log().size() && secondWrite == 0; ++i)
      if (dryRun.Log()[i] == "Write" && ++writes == 2) secondWrite = static_cast<int>(i) + 1;
  }
  ASSERT_GT(secondWrite, 0);
  // Written again because the dry run's append changed the file.
  WriteFileBytes("list.txt", "a\r\nb");
  {
    FaultyFileSystem faulty;
    faulty.ShortWrites(4);
    faulty.FailCall(secondWrite, ENOSPC);
    EXPECT_EQ(ErrorOf(append), 101);
  }
  EXPECT_EQ(ReadFileBytes("list.txt"), "a\r\nb");
}

TEST_F(TextFileTest, ReadOnlyFileIs5) {
  // No write permission is the DOS read-only attribute: refused to root as well.
  WriteFileBytes("ro.txt", "x");
  // 0444 removes every write permission: creating and appending give 5, reading gives 0, and the
  // contents stay "x".
  chmod("ro.txt", 0444);
  TextFile file;
  BindFile(file, "ro.txt");
  TryCreateForWriting(file);
  EXPECT_EQ(TakeIoResult(), 5);
  TryOpenForAppending(file);
  EXPECT_EQ(TakeIoResult(), 5);
  TryOpenForReading(file);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(ReadFileBytes("ro.txt"), "x");
}

struct InjectedCase {
  const char* kind;
  int err;
  int expected;
};
void PrintTo(const InjectedCase& c, std::ostream* out) { *out << c.kind; }

class InjectedErrorTest : public TextFileTest, public ::testing::WithParamInterface<InjectedCase> {};

// The errors a test cannot bring about for real (root ignores permission bits; no read-only
// mount, no failing disk at hand): the file system reports them.
TEST_P(InjectedErrorTest, ReachTheProgramAsDosNumbers) {
  const InjectedCase& c = GetParam();
  WriteFileBytes("data.txt", "line\r\n");
  FaultyFileSystem fs;
  fs.FailEvery(c.kind, c.err);
  TextFile file;
  BindFile(file, "data.txt");
  // The steps run in order until the first injected failure ends them. A Write failure shows only
  // at the second CloseFile, where the buffered "new" is written, and a Close failure at the
  // first.
  int code = ErrorOf([&] {
    OpenForReading(file);
    ShortText line;
    ReadLine(file, line);
    CloseFile(file);
    CreateForWriting(file);
    WriteText(file, "new");
    CloseFile(file);
  });
  EXPECT_EQ(code, c.expected) << c.kind << " errno " << c.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, InjectedErrorTest,
                         ::testing::Values(InjectedCase{"Open", EACCES, 5},   // read-only file
                                           InjectedCase{"Open", EPERM, 5},
                                           InjectedCase{"Open", EROFS, 150},  // read-only place
                                           InjectedCase{"Open", EMFILE, 4},
                                           InjectedCase{"Read", EIO, 162},
                                           InjectedCase{"Write", ENOSPC, 101},
                                           InjectedCase{"Write", EDQUOT, 101},
                                           InjectedCase{"Close", EIO, 162}));

TEST_F(TextFileTest, WrongModesAndClosingTwice) {
  WriteFileBytes("f.txt", "1\r\n");
  TextFile file;
  BindFile(file, "f.txt");
  ShortText line;
  // Not open: reading gives 104, writing 105 and closing 103. Writing to a file open for reading
  // gives 105, and reading from one open for writing 104.
  EXPECT_EQ(ErrorOf([&] { ReadLine(file, line); }), 104);  // not open
  EXPECT_EQ(ErrorOf([&] { WriteText(file, "x"); }), 105);
  EXPECT_EQ(ErrorOf([&] { CloseFile(file); }), 103);
  OpenForReading(file);
  EXPECT_EQ(ErrorOf([&] { WriteLineEnd(file); }), 105);
  CloseFile(file);
  CreateForWriting(file);
  int32_t value = 0;
  EXPECT_EQ(ErrorOf([&] { ReadInteger(file, value); }), 104);
  EXPECT_EQ(ErrorOf([&] { AtEndOfFile(file); }), 104);
}

TEST_F(TextFileTest, AnAutomaticFailureNamesTheCallersPlace) {
  TextFile file;
  BindFile(file, "missing.txt");
  // Where::current() and the call stand on one line, so the address the error reports matches the
  // caller's place.
  Where here = Where::current(); EXPECT_THROW(OpenForReading(file), ProgramHalt);
  EXPECT_EQ(Runtime.ExitCode, 2);
  EXPECT_EQ(Runtime.ErrorAddr.Offset, AddressOf(here).Offset);
  EXPECT_EQ(Runtime.ErrorAddr.Segment, AddressOf(here).Segment);
}

TEST_F(TextFileTest, APendingCodeEndsTheProgramAtTheNextAutomaticOperation) {
  WriteFileBytes("list.txt", "first\r\nsecond\r\n");
  TextFile list;
  BindFile(list, "list.txt");
  OpenForReading(list);
  TextFile out;
  BindFile(out, "out.txt");
  CreateForWriting(out);

  TextFile missing;
  BindFile(missing, "missing.txt");
  TryOpenForReading(missing);  // tested: the code stays pending
  TryCreateForWriting(out);    // does nothing while a code is pending
  ShortText line = "untouched";
  // The pending 2 from the missing file halts ReadLine at its own call: the line is emptied and
  // nothing is read, so after the reset the same read gives "first".
  Where here = Where::current(); EXPECT_THROW(ReadLine(list, line), ProgramHalt);
  EXPECT_EQ(Runtime.ExitCode, 2);
  EXPECT_EQ(Runtime.ErrorAddr.Offset, AddressOf(here).Offset);
  EXPECT_EQ(line, "");  // the read did nothing
  ResetRuntime();
  ReadLine(list, line);
  EXPECT_EQ(line, "first");  // nothing was consumed

  SetIoError(run_error::FileAccessDenied);
  // A pending code halts WriteText before any byte is written, so out stays empty after CloseFile.
  EXPECT_EQ(ErrorOf([&] { WriteText(out, "never"); }), 5);
  CloseFile(out);
  EXPECT_EQ(ReadFileBytes("out.txt"), "");
}

}  // namespace
}  // namespace vz
