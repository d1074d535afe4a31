// The binary screen as a user drives it: scrolling that turns pages, the title, the
// position jump and printing.
#include "binary/binary_view.h"

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

#include "document/document_buffer.h"
#include "document/startup_state.h"
#include "pages/page_dialogs.h"
#include "pages/screen_action.h"
#include "platform/message_box.h"
#include "platform/print_job.h"
#include "platform/printer.h"
#include "search/search_state.h"
#include "settings/page_format.h"
#include "tools/sequence_search_window.h"
#include "../support/test_workspace.h"

namespace tyld::binary {
namespace {

class TyldViewTest : public testing::Test {
 protected:
  void SetUp() override {
    state_.live.binary.BinMarginTop = 150;  // one block per page
  }
  void Load(const std::string& bytes) {
    const QString path = dir_.filePath(QStringLiteral("d.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    state_.document.LoadDataFile(path.toStdString());
  }
  // The mark the searches give the byte at `offset` now.
  std::uint8_t MarkAt(std::int64_t offset) {
    std::uint8_t byte = 0;
    std::uint8_t mark = 0;
    if (state_.document.Read(offset, {&byte, 1}) != 1) return 0;
    search::MarkRange(state_.searches.marks, {&byte, 1}, offset, {&mark, 1});
    return mark;
  }
  // A sparse file of `size` bytes holding `bytes` at 10 and at size - 100, holes between;
  // empty when it could not be made.
  QString SparseFile(std::int64_t size, const char* bytes) {
    const QString path = dir_.filePath(QStringLiteral("sparse.bin"));
    QFile f(path);
    const auto n = static_cast<qint64>(std::strlen(bytes));
    const bool made = f.open(QIODevice::WriteOnly) && f.seek(10) && f.write(bytes, n) == n && f.seek(size - 100) &&
                      f.write(bytes, n) == n && f.resize(size);
    return made ? path : QString();
  }
  QTemporaryDir dir_;
  testing_support::TestWorkspace state_;
  platform::ScopedMessageBoxRecorder boxes_;
};

TEST_F(TyldViewTest, TitleShowsThePagesOffsets) {
  BinaryView view(state_.workspace);
  Load(std::string(300, 'a'));
  ASSERT_EQ(state_.live.binary.BinBlocksPerColumn, 1);
  EXPECT_TRUE(view.TitleText().startsWith(QStringLiteral("頁=1/2 A=[0-FF H]"))) << view.TitleText().toStdString();
  view.Run(pages::ScreenAction::NextPage);
  EXPECT_TRUE(view.TitleText().startsWith(QStringLiteral("頁=2/2 A=[100-12B H]"))) << view.TitleText().toStdString();
  EXPECT_TRUE(view.TitleText().endsWith(QStringLiteral("Landscape")));
}

// The menu switch makes the character column read the ASCII screen's encoding; a page
// that begins inside a character reads back before its start to find it.
TEST_F(TyldViewTest, ColumnFollowsTheTextEncodingWhenSwitchedOn) {
  std::string text = std::string(253, 'a') + "\xF0\x9F\x98\x80";  // a four-byte character across the page end
  for (int i = 0; i < 40; ++i) text += "\xE6\x9C\xAC";         // 本
  BinaryView view(state_.workspace);
  view.resize(900, 700);
  view.show();
  Load(text);
  state_.live.AscTextEncoding = platform::TextEncoding::Utf8;  // as the ASCII screen read it
  EXPECT_EQ(view.Screen().PageText(1, 0).find("本"), std::string::npos) << "off: Shift-JIS";
  EXPECT_FALSE(view.IsChosen(pages::ScreenAction::ColumnFollowsText));
  ASSERT_TRUE(view.Run(pages::ScreenAction::ColumnFollowsText));
  EXPECT_TRUE(view.IsChosen(pages::ScreenAction::ColumnFollowsText));
  EXPECT_NE(view.Screen().PageText(0, 0).find(std::string(13, 'a') + "・\n"), std::string::npos);
  EXPECT_NE(view.Screen().PageText(1, 0).find("000100: 80 E6 9C AC E6 9C AC E6  9C AC E6 9C AC E6 9C AC   本 本 本 本 本\n"), std::string::npos) << view.Screen().PageText(1, 0);
  view.Run(pages::ScreenAction::ColumnFollowsText);
  EXPECT_EQ(view.Screen().PageText(1, 0).find("本"), std::string::npos);
}

TEST_F(TyldViewTest, ScrollingLineByLineAndTheWheelTurnThePage) {
  BinaryView view(state_.workspace);
  view.resize(900, 700);
  Load(std::string(5000, 'b'));
  ASSERT_GT(view.PageCount(), 3);
  for (int i = 0; i < view.PageStride() - 1; ++i) view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.CurrentPage(), 0);
  view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.CurrentPage(), 1);
  QTest::keyClick(&view, Qt::Key_Up);
  EXPECT_EQ(view.CurrentPage(), 0);

  const int before = view.VScrollPos();
  for (int i = 0; i < view.PageStride() * 2; ++i) {
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
  }
  EXPECT_EQ(view.VScrollPos(), before + 2 * view.PageStride());
  EXPECT_EQ(view.CurrentPage(), 2);

  // Home and End, with or without Ctrl, go to the first and the last page.
  const int last = view.PageCount() - 1;
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int page;
  } keys[] = {{Qt::Key_End, Qt::NoModifier, last}, {Qt::Key_Home, Qt::NoModifier, 0},
              {Qt::Key_End, Qt::ControlModifier, last}, {Qt::Key_Home, Qt::ControlModifier, 0}};
  for (const auto& k : keys) {
    QTest::keyClick(&view, k.key, k.modifiers);
    EXPECT_EQ(view.CurrentPage(), k.page) << k.key << " " << k.modifiers.toInt();
    EXPECT_EQ(view.VScrollPos(), k.page * view.PageStride());
  }
}

TEST_F(TyldViewTest, PositionJumpShowsThePageOrSaysItIsBeyondTheData) {
  BinaryView view(state_.workspace);
  Load(std::string(1000, 'c'));
  view.JumpToPosition(257);  // 1-based position 257 is on page 2
  EXPECT_EQ(view.CurrentPage(), 1);
  view.JumpToPosition(5000);
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, QStringLiteral("指定位置=5000 (1388H) 頁=20\n\n　 は最大頁=4 を越えます。"));
  EXPECT_EQ(boxes_.Calls()[0].caption, QStringLiteral("確認"));
  EXPECT_EQ(view.CurrentPage(), 1);
}

TEST_F(TyldViewTest, MonochromePrintWritesTheChosenRange) {
  BinaryView view(state_.workspace);
  Load(std::string(1000, 'd'));
  const QString pdf = dir_.filePath(QStringLiteral("bin.pdf"));
  platform::SetPdfPathDialog([&pdf](const QString&) { return pdf; });
  QTimer::singleShot(0, [] {
    if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->accept();
  });
  state_.live.BinOrientation = settings::Orientation::Portrait;
  view.Run(pages::ScreenAction::PrintMono);
  platform::SetPdfPathDialog({});
  EXPECT_EQ(state_.printers.Orientation(), 1) << "the job takes the screen's orientation";
  QFile out(pdf);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QByteArray bytes = out.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), view.PageCount());
  state_.notice.Close();
}

// 1000 bytes, one 256-byte block per page: 0x41 at 10 and 20 (page 1), 300 (page 2) and
// 700 (page 3); page 4 has none.
std::string FourHits() {
  std::string bytes(1000, '.');
  for (const int at : {10, 20, 300, 700}) bytes[static_cast<std::size_t>(at)] = 'A';
  return bytes;
}

void SearchByteA(search::SearchStates& searches) {
  search::ByteSearchState& state = searches.bytes;
  state.SearchByte[0] = 'A';
  state.ByteColour[0] = 1;
  state.ByteSearchActive = 1;
}

TEST_F(TyldViewTest, F3AndShiftF3GoFromHitToHitAcrossPagesAndStopAtTheEnds) {
  BinaryView view(state_.workspace);
  Load(FourHits());
  SearchByteA(state_.searches);
  view.ApplyByteSearch();
  const QString noLater = QStringLiteral("これより後に該当バイトはありません。");
  const QString noEarlier = QStringLiteral("これより前に該当バイトはありません。");
  const struct {
    Qt::KeyboardModifiers modifiers;
    int page;
    std::int64_t hit;
    QString message;  // empty: none
  } steps[] = {
      {Qt::NoModifier, 0, 10, {}},       {Qt::NoModifier, 0, 20, {}},
      {Qt::NoModifier, 1, 300, {}},      {Qt::NoModifier, 2, 700, {}},
      {Qt::NoModifier, 2, 700, noLater}, {Qt::ShiftModifier, 1, 300, {}},
      {Qt::ShiftModifier, 0, 20, {}},    {Qt::ShiftModifier, 0, 10, {}},
      {Qt::ShiftModifier, 0, 10, noEarlier},
  };
  for (const auto& step : steps) {
    const std::size_t before = boxes_.Calls().size();
    QTest::keyClick(&view, Qt::Key_F3, step.modifiers);
    EXPECT_EQ(view.CurrentPage(), step.page) << step.hit;
    EXPECT_EQ(view.Screen().hitFirst, step.hit);
    EXPECT_EQ(view.Screen().hitEnd, step.hit + 1);
    if (step.message.isEmpty()) {
      EXPECT_EQ(boxes_.Calls().size(), before) << step.hit;
    } else {
      ASSERT_EQ(boxes_.Calls().size(), before + 1);
      EXPECT_EQ(boxes_.Calls().back().text, step.message);
      EXPECT_EQ(boxes_.Calls().back().caption, QStringLiteral("確認"));
    }
  }
  // Turned away from the hit, the search starts from the page shown.
  view.Run(pages::ScreenAction::LastPage);
  QTest::keyClick(&view, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(view.CurrentPage(), 2);
  EXPECT_EQ(view.Screen().hitFirst, 700);
  view.Run(pages::ScreenAction::FirstPage);
  QTest::keyClick(&view, Qt::Key_F3);
  EXPECT_EQ(view.Screen().hitFirst, 10);
}

TEST_F(TyldViewTest, F3WithoutMarkedBytesSaysSoAndStays) {
  BinaryView view(state_.workspace);
  Load(FourHits());
  view.Run(pages::ScreenAction::NextPage);
  QTest::keyClick(&view, Qt::Key_F3);
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, QStringLiteral("サーチされたバイトがありません。"));
  EXPECT_EQ(view.CurrentPage(), 1);
  EXPECT_EQ(view.Screen().hitEnd, 0);
}

TEST_F(TyldViewTest, ChoosingASequenceResultShowsItsPageAndMarksItsBytes) {
  BinaryView view(state_.workspace);
  std::string bytes(1000, '.');
  for (const int at : {5, 400, 998}) bytes.replace(static_cast<std::size_t>(at), 2, "AB");
  Load(bytes);
  view.Run(pages::ScreenAction::SequenceSearch);
  tools::SequenceSearchWindow* window = view.SequenceSearch();
  ASSERT_NE(window, nullptr);
  window->findChild<QLineEdit*>(QStringLiteral("patternByte0"))->setText(QStringLiteral("41"));
  window->findChild<QLineEdit*>(QStringLiteral("patternByte1"))->setText(QStringLiteral("42"));
  window->findChild<QLineEdit*>(QStringLiteral("patternLength"))->setText(QStringLiteral("2"));
  window->Search();
  auto* list = window->findChild<QComboBox*>(QStringLiteral("results"));
  ASSERT_EQ(list->count(), 3);
  // A byte search in between clears the sequence marks; the jump marks its hit again.
  SearchByteA(state_.searches);
  view.ApplyByteSearch();
  const struct {
    int index, page;
    std::int64_t offset;
  } jumps[] = {{1, 1, 400}, {2, 3, 998}, {0, 0, 5}};
  for (const auto& jump : jumps) {
    emit list->activated(jump.index);
    EXPECT_EQ(view.CurrentPage(), jump.page) << jump.index;
    EXPECT_EQ(view.Screen().hitFirst, jump.offset);
    EXPECT_EQ(view.Screen().hitEnd, jump.offset + 2);
    for (std::int64_t k = jump.offset; k < jump.offset + 2; ++k)
      EXPECT_TRUE(MarkAt(k) & search::kSequenceMarkBit) << k;
  }
  // A list made from longer data than is loaded now cannot jump past the end.
  Load(std::string(100, '.'));
  const std::size_t before = boxes_.Calls().size();
  emit list->activated(1);
  ASSERT_EQ(boxes_.Calls().size(), before + 1);
  EXPECT_EQ(boxes_.Calls().back().text, QStringLiteral("該当バイト列はありませんでした。"));
  EXPECT_EQ(view.CurrentPage(), 0);
  window->close();
}

TEST_F(TyldViewTest, NewDataDropsTheByteSearchFromTheTitle) {
  BinaryView view(state_.workspace);
  Load(FourHits());
  SearchByteA(state_.searches);
  view.ApplyByteSearch();
  EXPECT_TRUE(view.TitleText().contains(QStringLiteral("ﾊﾞｲﾄｻｰﾁ中 [41 h]"))) << view.TitleText().toStdString();
  Load(FourHits());
  EXPECT_FALSE(view.TitleText().contains(QStringLiteral("ﾊﾞｲﾄｻｰﾁ"))) << view.TitleText().toStdString();
  // An edit of the new data must not bring back marks the title no longer names.
  const document::ByteWrite write{1, 'A'};
  ASSERT_TRUE(state_.document.WriteBytes({&write, 1}));
  EXPECT_EQ(MarkAt(1), 0);
  EXPECT_EQ(MarkAt(10), 0);
  EXPECT_FALSE(view.TitleText().contains(QStringLiteral("ﾊﾞｲﾄｻｰﾁ")));
}

// A file far past any 32-bit size shows its last page at once, and a file cut short while
// it is open shows the pages it still has; a page it no longer has says so.
TEST_F(TyldViewTest, BigAndChangedFilesShowWhatTheyHave) {
  const QString path = dir_.filePath(QStringLiteral("big.bin"));
  const std::int64_t size = std::int64_t{5} << 30;
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size - 16));
    ASSERT_TRUE(f.seek(size - 16));
    f.write("last page bytes!", 16);
  }
  BinaryView view(state_.workspace);
  view.resize(900, 700);
  view.show();
  state_.document.LoadDataFile(path.toStdString());
  ASSERT_EQ(view.PageCount(), size / 256);
  view.Run(pages::ScreenAction::LastPage);
  EXPECT_TRUE(view.TitleText().startsWith(QStringLiteral("頁=20971520/20971520 A=[13FFFFF00-13FFFFFFF H]")))
      << view.TitleText().toStdString();
  EXPECT_NE(view.Screen().PageText(view.CurrentPage(), 0).find("6C 61 73 74"), std::string::npos);  // "last"
  if (const char* dir = std::getenv("TYLD_TEST_GRAB_DIR"))
    view.viewport()->grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("five-gib-last-page.png")));

  // Cut short while open: the last page is gone from the file, the first is not.
  ASSERT_TRUE(QFile::resize(path, 4096));
  const std::string last = view.Screen().PageText(view.CurrentPage(), 0);
  EXPECT_NE(last.find("読み込めません"), std::string::npos) << last;
  EXPECT_EQ(view.Screen().PageText(0, 0).find("読み込めません"), std::string::npos);
  view.Repaint();
  QCoreApplication::processEvents();
}

// Pages of a 64 GiB file hold more lines than the scroll bar counts: the position stays
// exact in lines, the bar shows it scaled, and the keys, the bar and a position jump reach
// every page.
TEST_F(TyldViewTest, PagesPastTheScrollBarsRangeAreReached) {
  const QString path = dir_.filePath(QStringLiteral("huge.bin"));
  const std::int64_t size = std::int64_t{64} << 30;
  ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::resize(path, size));
  BinaryView view(state_.workspace);
  view.resize(900, 700);
  view.show();
  state_.document.LoadDataFile(path.toStdString());
  const pages::PageIndex count = view.PageCount();
  ASSERT_EQ(count, size / 256);
  ASSERT_GT(count * view.PageStride(), std::int64_t{INT32_MAX});
  QScrollBar* bar = view.verticalScrollBar();

  view.Run(pages::ScreenAction::LastPage);
  EXPECT_EQ(view.CurrentPage(), count - 1);
  EXPECT_EQ(view.VScrollPos(), (count - 1) * view.PageStride());
  EXPECT_GE(bar->value(), bar->maximum() - 10);  // a page is a few units of the scaled bar
  EXPECT_TRUE(view.TitleText().startsWith(QStringLiteral("頁=268435456/268435456 A=[FFFFFFF00-FFFFFFFFF H]")))
      << view.TitleText().toStdString();
  QTest::keyClick(&view, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(view.CurrentPage(), count - 2);
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(view.VScrollPos(), (count - 2) * view.PageStride() + 1);

  // The bar's middle is the document's middle.
  bar->setSliderPosition(bar->maximum() / 2);
  bar->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_NEAR(static_cast<double>(view.CurrentPage()), static_cast<double>(count) / 2, count / 1000.0);

  view.JumpToPosition(std::int64_t{5} << 32);  // the byte at 0x4FFFFFFFF
  EXPECT_EQ(view.CurrentPage(), ((std::int64_t{5} << 32) - 1) / 256);
  view.Run(pages::ScreenAction::FirstPage);
  EXPECT_EQ(view.VScrollPos(), 0);
  EXPECT_EQ(bar->value(), 0);
}

// The byte search on a 64 GiB sparse file: the count skips the holes the system knows of,
// comes into the title, and F3 goes from the first hit to the last and stops there.
TEST_F(TyldViewTest, ByteSearchCountsAndStepsThroughASparseFile) {
  const std::int64_t size = std::int64_t{64} << 30;
  const QString path = SparseFile(size, "A");
  ASSERT_FALSE(path.isEmpty());
  BinaryView view(state_.workspace);
  state_.document.LoadDataFile(path.toStdString());
  SearchByteA(state_.searches);
  view.ApplyByteSearch();
  // Where the system does not know the holes the count reads them: give it the time.
  ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.Count().Running(); }, 600000));
  EXPECT_EQ(view.Count().Result(), 2);
  EXPECT_TRUE(view.TitleText().contains(QStringLiteral("ﾊﾞｲﾄｻｰﾁ中 [41 h] 該当=2 "))) << view.TitleText().toStdString();
  QTest::keyClick(&view, Qt::Key_F3);
  EXPECT_EQ(view.Screen().hitFirst, 10);
  QTest::keyClick(&view, Qt::Key_F3);
  EXPECT_EQ(view.Screen().hitFirst, size - 100);
  EXPECT_EQ(view.CurrentPage(), (size - 100) / 256);
  QTest::keyClick(&view, Qt::Key_F3);
  ASSERT_FALSE(boxes_.Calls().empty());
  EXPECT_EQ(boxes_.Calls().back().text, QStringLiteral("これより後に該当バイトはありません。"));
  QTest::keyClick(&view, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(view.Screen().hitFirst, 10);
  // Esc gives a running count up; new data drops it.
  view.ApplyByteSearch();
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(view.Count().Running());
  Load(FourHits());
  EXPECT_FALSE(view.Count().Running());
  EXPECT_FALSE(view.Count().Result().has_value());
}

// The byte-sequence search over a 64 GiB sparse file runs on a worker: a pattern without a
// zero byte skips the holes the system knows of; one with a zero reads them, shows its
// progress and is given up by Esc (in the window or on the screen) or by closing the
// window, while the screen keeps answering.
TEST_F(TyldViewTest, SequenceSearchOverASparseFileRunsOnAWorkerAndCanBeStopped) {
  const std::int64_t size = std::int64_t{64} << 30;
  const QString path = SparseFile(size, "AB");
  ASSERT_FALSE(path.isEmpty());
  BinaryView view(state_.workspace);
  state_.document.LoadDataFile(path.toStdString());
  view.Run(pages::ScreenAction::SequenceSearch);
  QPointer<tools::SequenceSearchWindow> window = view.SequenceSearch();
  ASSERT_FALSE(window.isNull());
  auto* list = window->findChild<QComboBox*>(QStringLiteral("results"));
  auto search = [&window](const char* first, const char* second) {
    window->findChild<QLineEdit*>(QStringLiteral("patternByte0"))->setText(QString::fromLatin1(first));
    window->findChild<QLineEdit*>(QStringLiteral("patternByte1"))->setText(QString::fromLatin1(second));
    window->findChild<QLineEdit*>(QStringLiteral("patternLength"))->setText(QStringLiteral("2"));
    window->Search();
  };

  search("41", "42");
  // Where the system does not know the holes the search reads them: give it the time.
  ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.SequenceSearchRunning(); }, 600000));
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(1), QStringLiteral("Sr=  1  Adr= 0xFFFFFFF9C"));
  EXPECT_TRUE(MarkAt(size - 99) & search::kSequenceMarkBit);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("バイト列サーチ"));
  EXPECT_TRUE(boxes_.Calls().empty());

  const struct {
    const char* how;
    std::function<void()> stop;
  } stops[] = {
      {"Esc in the window", [&window] { QTest::keyClick(window.data(), Qt::Key_Escape); }},
      {"Esc on the screen", [&view] { QTest::keyClick(&view, Qt::Key_Escape); }},
      {"closing the window", [&window] { window->close(); }},
  };
  for (const auto& s : stops) {
    search("00", "41");  // the holes are zeros: every byte is read
    ASSERT_TRUE(view.SequenceSearchRunning()) << s.how;
    EXPECT_EQ(list->count(), 0) << s.how;
    QTest::qWait(250);
    EXPECT_TRUE(view.windowTitle().contains(QStringLiteral("ﾊﾞｲﾄ列ｻｰﾁ中 "))) << view.windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("バイト列サーチ　サーチ中 ")))
        << window->windowTitle().toStdString();
    const pages::PageIndex page = view.CurrentPage();
    view.Run(pages::ScreenAction::NextPage);  // the screen answers meanwhile
    EXPECT_EQ(view.CurrentPage(), page + 1) << s.how;
    s.stop();
    EXPECT_FALSE(view.SequenceSearchRunning()) << s.how;
    EXPECT_TRUE(view.TitleText().contains(QStringLiteral("ﾊﾞｲﾄ列ｻｰﾁ=中止 "))) << view.TitleText().toStdString();
    EXPECT_TRUE(boxes_.Calls().empty()) << s.how;
    if (!window.isNull() && window->isVisible()) {
      EXPECT_EQ(window->windowTitle(), QStringLiteral("バイト列サーチ　中止しました"));
    }
  }
  EXPECT_FALSE(window.isNull() ? window->isVisible() : false);
}

}  // namespace
}  // namespace tyld::binary
