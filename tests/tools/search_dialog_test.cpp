// The two modal search dialogs: what they show from the stored state, what OK stores,
// the refusal that keeps them open, and the keyboard walk.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../pages/dialog_test_support.h"
#include "platform/message_box.h"
#include "tools/byte_search_dialog.h"
#include "tools/string_search_dialog.h"

namespace tyld::tools {
namespace {

using platform::ScopedMessageBoxRecorder;

// Checks the four combos colour0..colour3: each must exist and hold five entries with fixed first
// and last texts, and its selection must equal the next value from selected. The iterator is
// advanced once per combo, so selected has to supply four values.
template <class Dialog>
void ExpectColourCombos(const Dialog& dlg, std::initializer_list<int> selected) {
  auto sel = selected.begin();
  for (int i = 0; i < 4; ++i) {
    // The template keyword is needed because dlg has a dependent type, so findChild has to be
    // named as a member template.
    auto* combo = dlg.template findChild<QComboBox*>(QStringLiteral("colour%1").arg(i));
    // A failed ASSERT inside this void helper returns only from the helper; the calling test goes
    // on running.
    ASSERT_NE(combo, nullptr) << i;
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("通常色"));
    EXPECT_EQ(combo->itemText(4), QStringLiteral("青"));
    EXPECT_EQ(combo->currentIndex(), *sel++) << i;
  }
}

TEST(StringSearchDialog, ShowsStoredStateAndStoresTrimmedTextsOnOk) {
  search::StringSearchState state;
  // Seeds the state so that entry 0 holds the text ab with colour 1, as checked below. The call is
  // expected to return false for this input.
  ASSERT_FALSE(search::ConfirmStringSearch({{"ab", "", "", ""}, {1, 0, 0, 0}}, state));
  state.SearchColour[2] = 9;  // out of range: shown as 通常色
  StringSearchDialog dlg(state);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("文字列サーチ"));
  EXPECT_EQ(dlg.pos(), QPoint(500, 100));
  EXPECT_EQ(dlg.findChild<QLineEdit*>("text0")->text(), QStringLiteral("ab"));
  // Entry 2 shows index 0 because the 9 stored above lies past the five entries.
  ExpectColourCombos(dlg, {1, 0, 0, 0});

  dlg.findChild<QLineEdit*>("text1")->setText(QStringLiteral("  日本   "));
  dlg.findChild<QComboBox*>("colour1")->setCurrentIndex(4);
  // Recording starts only here, so the check below proves that a valid OK shows no message box at
  // all.
  ScopedMessageBoxRecorder boxes;
  dlg.findChild<QPushButton*>("ok")->click();
  // Entry 1 now has text, so giving it colour 4 passes the check and nothing is shown.
  EXPECT_TRUE(boxes.Calls().empty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(state.Text(1), "  \x93\xfa\x96\x7b");  // Shift-JIS, leading spaces kept, trailing dropped
  EXPECT_EQ(state.SearchColour[1], 4);
}

TEST(StringSearchDialog, ColourWithoutTextIsRefusedAndTheDialogStaysOpen) {
  search::StringSearchState state;
  StringSearchDialog dlg(state);
  // The dialog is shown and made active so that isVisible after the refusal tells whether it
  // stayed open.
  testing_support::OpenActive(dlg);
  dlg.findChild<QLineEdit*>("text0")->setText(QStringLiteral("x"));
  dlg.findChild<QComboBox*>("colour2")->setCurrentIndex(2);  // third entry has no text
  ScopedMessageBoxRecorder boxes;
  dlg.findChild<QPushButton*>("ok")->click();
  // The row number in the message is 1-based: the entry at index 2 is reported as row 3.
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("未定義キャラクタがあります。（3 行目）"));
  EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("確認"));
  // A refused OK neither accepts nor closes the dialog, so the user can correct the entry in
  // place.
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(state.SearchColour[2], 2);  // colours are stored before the check
  EXPECT_EQ(state.SearchLength[0], 0);  // texts are not
}

// Text and colour are changed in the widgets, but Cancel leaves both stored fields at 0.
TEST(StringSearchDialog, CancelStoresNothing) {
  search::StringSearchState state;
  StringSearchDialog dlg(state);
  dlg.findChild<QLineEdit*>("text0")->setText(QStringLiteral("x"));
  dlg.findChild<QComboBox*>("colour0")->setCurrentIndex(1);
  dlg.findChild<QPushButton*>("cancel")->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(state.SearchColour[0], 0);
  EXPECT_EQ(state.SearchLength[0], 0);
}

TEST(StringSearchDialog, KeyboardWalk) {
  search::StringSearchState state;
  // Each of the four entries gets the one character a and length 1, so every edit starts
  // non-empty.
  for (int i = 0; i < search::kStringSearchEntries; ++i) state.SearchText[static_cast<std::size_t>(i)][0] = 'a';
  state.SearchLength = {1, 1, 1, 1};
  StringSearchDialog dlg(state);
  testing_support::OpenActive(dlg);
  // The four text edits are passed in row order, followed by the OK button.
  testing_support::ExpectEditWalk(
      dlg, {dlg.findChild<QLineEdit*>("text0"), dlg.findChild<QLineEdit*>("text1"), dlg.findChild<QLineEdit*>("text2"), dlg.findChild<QLineEdit*>("text3")},
      dlg.findChild<QPushButton*>("ok"));
}

TEST(ByteSearchDialog, ShowsBytesAsTwoDigitsAndStoresParsedValues) {
  search::ByteSearchState state;
  state.SearchByte = {0x0A, 0, 0xFF, 0};
  // The -3 is out of range, so the combo for entry 2 shows index 0, as checked below.
  state.ByteColour = {1, 0, -3, 0};
  ByteSearchDialog dlg(state);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("サーチバイト指定"));
  EXPECT_EQ(dlg.pos(), QPoint(500, 100));
  // Bytes are shown as two upper-case hex digits: 0x0A as 0A, 0 as 00, 0xFF as FF.
  EXPECT_EQ(dlg.findChild<QLineEdit*>("text0")->text(), QStringLiteral("0A"));
  EXPECT_EQ(dlg.findChild<QLineEdit*>("text1")->text(), QStringLiteral("00"));
  EXPECT_EQ(dlg.findChild<QLineEdit*>("text2")->text(), QStringLiteral("FF"));
  ExpectColourCombos(dlg, {1, 0, 0, 0});

  // Typed input: at most two hexadecimal digits, shown in upper case.
  QLineEdit* second = dlg.findChild<QLineEdit*>("text1");
  second->clear();
  // Of 0dzq7, only 0 and d are kept: z and q are not hex digits, and 7 would be a third digit. The
  // d is shown upper-cased.
  QTest::keyClicks(second, "0dzq7");
  EXPECT_EQ(second->text(), QStringLiteral("0D"));
  // A single digit is accepted and parsed as one byte, so a becomes 0x0A.
  dlg.findChild<QLineEdit*>("text2")->setText(QStringLiteral("a"));
  dlg.findChild<QComboBox*>("colour1")->setCurrentIndex(3);
  dlg.findChild<QPushButton*>("ok")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // text3 is left at 00, so entry 3 stays 0.
  EXPECT_EQ(state.SearchByte, (std::array<std::uint8_t, 4>{0x0A, 0x0D, 0x0A, 0}));
  // Entry 2's -3 comes back as 0 because OK stores the combo's shown index, not the old value.
  EXPECT_EQ(state.ByteColour, (std::array<std::int32_t, 4>{1, 3, 0, 0}));
  // An accepted OK switches the byte search on.
  EXPECT_EQ(state.ByteSearchActive, 1);
}

TEST(ByteSearchDialog, ColourWithoutByteIsRefused) {
  search::ByteSearchState state;
  ByteSearchDialog dlg(state);
  testing_support::OpenActive(dlg);
  QLineEdit* last = dlg.findChild<QLineEdit*>("text3");
  // Entry 3 is emptied and then given colour 1. That pairing is refused, and unlike the string
  // dialog the message carries no row number.
  last->clear();
  dlg.findChild<QComboBox*>("colour3")->setCurrentIndex(1);
  ScopedMessageBoxRecorder boxes;
  dlg.findChild<QPushButton*>("ok")->click();
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("未定義キャラクタがあります。"));
  EXPECT_TRUE(dlg.isVisible());
  // The refusal leaves the search switched off.
  EXPECT_EQ(state.ByteSearchActive, 0);
  // After the refusal the dialog is still usable: once entry 3 has a byte again, the keyboard walk
  // runs over all four edits to OK.
  last->setText(QStringLiteral("0"));
  dlg.findChild<QLineEdit*>("text0")->setFocus();
  testing_support::ExpectEditWalk(dlg,
                                  {dlg.findChild<QLineEdit*>("text0"), dlg.findChild<QLineEdit*>("text1"),
                                   dlg.findChild<QLineEdit*>("text2"), dlg.findChild<QLineEdit*>("text3")},
                                  dlg.findChild<QPushButton*>("ok"));
}

}  // namespace
}  // namespace tyld::tools
