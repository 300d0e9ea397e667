/*
 * Tests EditField, the one-line console editor, on a headless display. All keys are scripted in
 * advance, and EditField reads them until Enter, or until Esc on an empty field when that is asked
 * for. Afterwards the tests check the text, the return value, the cursor and the screen cells and
 * attributes. Each script has to end with the key that finishes the field, and KeysLeft() == 0
 * confirms no key was left unread. Reading a key when none is scripted throws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "console/edit_field.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

using namespace vz::scan;  // the extended keys by name: Up, Down, Home, ...

// A key of the script: a character, or an extended key by its scan code.
struct K {
  // Printable or control character code; 0 marks an extended key given by scan.
  uint8_t code;
  uint8_t scan = 0;
};
// Builds an extended key from its scan code, with a character code of 0.
K X(uint8_t scan) { return {0, scan}; }

// The width is passed as both the field width and the length limit.
struct EditCase {
  const char* name;
  std::string start;
  int width;
  std::vector<K> keys;  // Enter follows
  std::string result;
  int indexAfter;       // the cursor's offset from the field's start
};
// Gives the case's name in failure output instead of its bytes.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class EditFieldCases : public ::testing::TestWithParam<EditCase> {
 protected:
  Headless headless;
};

TEST_P(EditFieldCases, EditsTheText) {
  const EditCase& c = GetParam();
  // A code of 0 selects PressExtended, so a NUL character can never be scripted as an ordinary
  // key.
  for (K key : c.keys) {
    if (key.code == 0) headless.display.PressExtended(key.scan);
    else headless.display.Press(key.code);
  }
  headless.display.Press(KeyEnter);
  // The field starts at column 10, so the cursor's expected column is 10 + indexAfter.
  MoveCursor(10, 5);
  ShortText text = c.start;
  EditField(text, '.', static_cast<int16_t>(c.width), static_cast<int16_t>(c.width));
  EXPECT_EQ(text, c.result);
  EXPECT_EQ(CursorColumn(), 10 + c.indexAfter);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(headless.display.KeysLeft(), 0u);
}

// At the limit, insert mode drops a key; overwrite mode replaces the character under the cursor
// but cannot append. A start longer than the limit is kept: "abcdef" with limit 3, after four
// backspaces, is "ab", and 'x' then fits, giving "abx". Esc empties the field and editing goes on.
// The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditFieldCases,
    ::testing::Values(
        EditCase{"EnterKeepsTheStart", "abc", 5, {}, "abc", 3},
        EditCase{"TypingAppends", "", 5, {{'1'}, {'2'}}, "12", 2},
        EditCase{"InsertsAtTheCursor", "ac", 5, {X(Left), {'b'}}, "abc", 2},
        EditCase{"BackspaceDeletesBefore", "abc", 5, {{KeyBackspace}}, "ab", 2},
        EditCase{"BackspaceAtStartDoesNothing", "abc", 5, {X(Home), {KeyBackspace}}, "abc", 0},
        EditCase{"DelDeletesUnder", "abc", 5, {X(Home), X(Delete)}, "bc", 0},
        EditCase{"DelAtEndDoesNothing", "abc", 5, {X(Delete)}, "abc", 3},
        EditCase{"EscEmptiesAndGoesOn", "abc", 5, {{KeyEscape}, {'x'}}, "x", 1},
        EditCase{"CtrlXEmpties", "abc", 5, {{KeyCtrlX}}, "", 0},
        EditCase{"InsertAtTheLimitIsDropped", "123", 3, {X(Home), {'4'}}, "123", 0},
        EditCase{"OverwriteAtTheLimitReplaces", "123", 3, {X(Insert), X(Home), {'9'}}, "923", 1},
        EditCase{"OverwriteAtTheLimitAtEndIsDropped", "123", 3, {X(Insert), {'9'}}, "123", 3},
        EditCase{"OverwriteBelowTheLimitAppends", "12", 3, {X(Insert), {'3'}}, "123", 3},
        EditCase{"OverwriteReplacesInTheMiddle", "12", 3, {X(Insert), X(Home), {'9'}}, "92", 1},
        EditCase{"InsTogglesBack", "12", 3, {X(Insert), X(Insert), X(Home), {'9'}}, "912", 1},
        EditCase{"ControlCodesAreCharacters", "", 5, {{9}, {1}, {28}, {255}}, "\t\x01\x1C\xFF", 4},
        // Bytes that end a line or a text file where the text is stored are never taken.
        EditCase{"LineAndFileEndsAreDropped", "5", 3, {{KeyLineFeed}, {KeyCtrlZ}, {'0'}, {KeyLineFeed}}, "50", 2},
        EditCase{"OtherExtendedKeysDoNothing", "ab", 5, {X(Up), X(Down), X(F1), X(133)}, "ab", 2},
        EditCase{"LeftAndRightStayInside", "ab", 5, {X(Right), X(Home), X(Left), X(End), X(Right), X(Left)}, "ab", 1},
        EditCase{"LongStartCanBeShortened", "abcdef", 3, {{KeyBackspace}, {KeyBackspace}, {KeyBackspace}, {KeyBackspace}, {'x'}}, "abx", 3}),
    [](const auto& tested) { return std::string(tested.param.name); });

class EditFieldTest : public ::testing::Test {
 protected:
  Headless headless;
};

// Text and fill are drawn in Console.TextAttribute. A 45-wide field from column 14 ends at column
// 58, so column 59 keeps the default 0x07.
TEST_F(EditFieldTest, DrawsTextThenFillInTheCurrentColour) {
  Console.TextAttribute = 0x4F;
  headless.display.Type("ab");
  headless.display.Press(KeyEnter);
  MoveCursor(14, 12);
  ShortText text = "x";
  EditField(text, ' ', 45, 45);
  EXPECT_EQ(RowText(12, 14, 4), "xab ");
  EXPECT_EQ(AttributeAt(58, 12), 0x4F);  // the field's last column
  EXPECT_EQ(AttributeAt(59, 12), 0x07);
}

// From column 40 the field stops at column 78, which shrinks the usable length to 39 (columns 40
// to 78) whatever the limit. The cursor then rests on column 79.
TEST_F(EditFieldTest, FieldEndsBeforeColumn79) {
  headless.display.Type(std::string(45, 'z'));
  headless.display.Press(KeyEnter);
  MoveCursor(40, 3);
  ShortText text;
  EditField(text, '.', 45, 45);
  EXPECT_EQ(text, std::string(39, 'z'));
  EXPECT_EQ(CursorColumn(), 79);
  EXPECT_EQ(CharacterAt(78, 3), 'z');
  EXPECT_EQ(CharacterAt(79, 3), ' ');
}

// RowText shows the cells left blank, so nothing was drawn.
TEST_F(EditFieldTest, LimitZeroReturnsAtOnceWithoutDrawing) {
  MoveCursor(5, 5);
  ShortText text = "keep";
  EditField(text, '.', 3, 0);  // no key scripted: a key read would throw
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(RowText(5, 5, 4), "    ");
  EXPECT_EQ(CursorColumn(), 5);
}

// The first call switches to overwrite and ends. The second call's '9' is still inserted ("912",
// not "92"), so the Insert toggle does not carry over between calls.
TEST_F(EditFieldTest, EveryCallStartsInInsertMode) {
  headless.display.PressExtended(Insert);
  headless.display.Press(KeyEnter);
  headless.display.PressExtended(Home);
  headless.display.Press('9');
  headless.display.Press(KeyEnter);
  MoveCursor(1, 1);
  ShortText text = "12";
  EditField(text, '.', 5, 5);
  MoveCursor(1, 1);
  EditField(text, '.', 5, 5);
  EXPECT_EQ(text, "912");
}

// A limit above the width: the text grows to it and the field keeps its width, showing the part
// around the cursor.
TEST_F(EditFieldTest, LongTextScrollsSidewaysInsideTheField) {
  const std::string typed = "/srv/sbbs/xtrn/lord/a-directory-far-longer-than-the-field/";  // 58 characters
  headless.display.Type(typed);
  headless.display.PressExtended(Home);
  headless.display.PressExtended(Right);
  headless.display.PressExtended(End);
  headless.display.Press(KeyEnter);
  MoveCursor(14, 12);
  ShortText text;
  EXPECT_TRUE(EditField(text, ' ', 45, 255));
  EXPECT_EQ(text, typed);
  // screens[n] is the screen as it stood when the n-th key (counting from 0) was read, so
  // screens[58] is the one seen at Home.
  const auto& screens = headless.display.ScreensAtKeyReads();
  // Typing on past the field: its last 44 characters, the cursor in the field's last column.
  EXPECT_EQ(TrimmedRow(screens[58], 12), std::string(13, ' ') + typed.substr(14));
  // Home shows the start, and the cursor moves inside the window until it has to slide.
  EXPECT_EQ(TrimmedRow(screens[59], 12), std::string(13, ' ') + typed.substr(0, 45));
  EXPECT_EQ(TrimmedRow(screens[60], 12), std::string(13, ' ') + typed.substr(0, 45));
  EXPECT_EQ(TrimmedRow(12), std::string(13, ' ') + typed.substr(14));
  EXPECT_EQ(CursorColumn(), 58);
  EXPECT_EQ(CharacterAt(59, 12), ' ');  // nothing runs past the field
}

TEST_F(EditFieldTest, AFieldWithoutRoomShowsNothingAndStillEdits) {
  headless.display.Type("ab");
  headless.display.Press(KeyEnter);
  // At column 79 no column is left for the field, so nothing is drawn, yet the keys still edit the
  // text.
  MoveCursor(79, 3);
  ShortText text;
  EditField(text, '.', 45, 255);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(CharacterAt(79, 3), ' ');
}

// With a limit of 255, the 45 extra keys are dropped from the text.
TEST_F(EditFieldTest, LongTextStopsAt255Characters) {
  headless.display.Type(std::string(300, 'd'));
  headless.display.Press(KeyEnter);
  MoveCursor(14, 12);
  ShortText text;
  EditField(text, ' ', 45, 255);
  EXPECT_EQ(text, std::string(255, 'd'));
}

// The 100-character start loses its first character to Delete. Fifty Rights then put the cursor at
// index 50, where X is inserted. The cursor, now at index 51, sits in the field's last column, so
// the view begins at text index 51 - 44 = 7.
TEST_F(EditFieldTest, LongStartIsShownAroundTheCursorAndEditedAnywhere) {
  std::string start;
  for (int i = 0; i < 10; ++i) start += std::string(9, static_cast<char>('a' + i)) + "/";  // 100 characters
  headless.display.PressExtended(Home);
  headless.display.PressExtended(Delete);
  for (int i = 0; i < 50; ++i) headless.display.PressExtended(Right);
  headless.display.Press('X');
  headless.display.Press(KeyEnter);
  MoveCursor(14, 12);
  ShortText text = start;
  EditField(text, '.', 45, 255);
  EXPECT_EQ(text, start.substr(1, 50) + "X" + start.substr(51));
  EXPECT_EQ(TrimmedRow(12).substr(13), text.substr(51 - 44, 45));
  EXPECT_EQ(CursorColumn(), 14 + 44);
}

// With escapeWhenEmpty, Esc on an already empty field leaves it and EditField returns false. An
// Esc on text only empties it first.
TEST_F(EditFieldTest, EscOnAnEmptyFieldLeavesItWhenAsked) {
  struct {
    const char* start;
    std::vector<uint8_t> keys;
    bool escapeWhenEmpty;
    bool entered;
    const char* result;
  } const cases[] = {
      {"", {KeyEscape}, true, false, ""},
      {"/srv/lord/", {KeyEscape, KeyEscape}, true, false, ""},  // the first Esc empties, the second leaves
      {"/srv/lord/", {KeyEscape, 'x', KeyEnter}, true, true, "x"},
      {"", {KeyEnter}, true, true, ""},                 // Enter on the empty field keeps its meaning
      {"", {KeyEscape, KeyEscape, '1', KeyEnter}, false, true, "1"},  // other fields: Esc only empties
  };
  for (const auto& c : cases) {
    // Each case's keys are queued just before its own call, and KeysLeft confirms that call
    // consumed them all.
    for (uint8_t key : c.keys) headless.display.Press(key);
    MoveCursor(14, 12);
    ShortText text = c.start;
    EXPECT_EQ(EditField(text, ' ', 45, 255, c.escapeWhenEmpty), c.entered) << c.start;
    EXPECT_EQ(text, c.result) << c.start;
    EXPECT_EQ(headless.display.KeysLeft(), 0u);
  }
}

// An empty text shows only the three fill characters; the column after the field stays blank and
// the cursor stays at the start.
TEST_F(EditFieldTest, EmptyTextShowsOnlyTheFill) {
  headless.display.Press(KeyEnter);
  MoveCursor(41, 15);
  ShortText text;
  EditField(text, '.', 3, 3);
  EXPECT_EQ(RowText(15, 41, 4), "... ");
  EXPECT_EQ(CursorColumn(), 41);
}

}  // namespace
}  // namespace vz
