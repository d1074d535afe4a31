// The modeless tool windows of the binary screen on their own: what they show, what they
// change, and the signals they emit to the screen (recorded by a stand-in).
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <filesystem>
#include <cstdio>
#include <gtest/gtest.h>
#include <cstdlib>

#include "../pages/dialog_test_support.h"
#include "../support/links.h"
#include "tools/position_calculator_window.h"
#include "platform/message_box.h"
#include "document/document_buffer.h"
#include "tools/byte_editor_window.h"
#include "tools/dialog_support.h"
#include "tools/sequence_search_window.h"
#include "tools/tool_placement.h"
#include "search/search_state.h"

namespace tyld::tools {
namespace {

using platform::ScopedMessageBoxRecorder;

// Stands in for the binary screen: records the windows' signals and their parameters.
enum class Heard { SearchRequested, DataChanged, JumpRequested, Closed };
// Records each heard signal as a kind and a value in emission order. Only JumpRequested carries a
// value; every other kind records 0. The lambdas capture this, so an instance has to outlive the
// windows and document it listens to.
struct ScreenStandIn {
  void Listen(SequenceSearchWindow& w) {
    QObject::connect(&w, &SequenceSearchWindow::SearchRequested, [this] { calls.emplace_back(Heard::SearchRequested, 0); });
    QObject::connect(&w, &SequenceSearchWindow::Closed, [this] { calls.emplace_back(Heard::Closed, 0); });
  }
  // The byte editor writes through the document, which tells the screens.
  void Listen(ByteEditorWindow& w, document::DocumentBuffer& doc) {
    // Data changes are heard on the document's Changed signal, not on the window, so any writer to
    // the document is recorded too.
    QObject::connect(&doc, &document::DocumentBuffer::Changed, [this] { calls.emplace_back(Heard::DataChanged, 0); });
    QObject::connect(&w, &ByteEditorWindow::Closed, [this] { calls.emplace_back(Heard::Closed, 0); });
  }
  void Listen(PositionCalculatorWindow& w) {
    QObject::connect(&w, &PositionCalculatorWindow::JumpRequested,
                     [this](qint64 position) { calls.emplace_back(Heard::JumpRequested, position); });
    QObject::connect(&w, &PositionCalculatorWindow::Closed, [this] { calls.emplace_back(Heard::Closed, 0); });
  }
  // The tests clear this between phases so that each check sees only the signals of one action.
  std::vector<std::pair<Heard, std::int64_t>> calls;
};

// Shorthand for findChild on line edits. The auto parameter makes this a template, hence the
// template keyword.
QLineEdit* EditOf(const auto& w, const char* name) { return w.template findChild<QLineEdit*>(name); }

TEST(SequenceSearchWindow, SearchRequestRefusalsListAndClose) {
  ScreenStandIn screen;
  search::SequenceSearchState state;
  state.PatternByte[0] = 0x41;
  // QPointer turns null once the window is destroyed, which lets the test see that closing deletes
  // it.
  QPointer<SequenceSearchWindow> w = new SequenceSearchWindow(state);
  screen.Listen(*w);
  w->show();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("バイト列サーチ"));
  EXPECT_EQ(w->pos(), QPoint(500, 100));
  EXPECT_EQ(EditOf(*w, "patternByte0")->text(), QStringLiteral("41"));
  EXPECT_EQ(EditOf(*w, "patternByte7")->text(), QStringLiteral("00"));
  // The count edit shows 1 although the test set only PatternByte[0].
  EXPECT_EQ(EditOf(*w, "patternLength")->text(), QStringLiteral("1"));

  ScopedMessageBoxRecorder boxes;
  struct Case {
    const char* first;
    const char* count;
    const char* message;  // nullptr: the search is requested
  };
  // The cases run in order on one window. The empty first byte is refused with its own message
  // even though its count 2 is valid. Counts 0, 9, -1 and empty lie outside 1..8 and share one
  // message. Only the last case requests the search.
  for (const Case& c : {Case{"", "2", "先頭キャラクタが空です。"}, Case{"0d", "0", "バイト数指定が無効です"},
                        Case{"0d", "9", "バイト数指定が無効です"}, Case{"0d", "-1", "バイト数指定が無効です"},
                        Case{"0d", "", "バイト数指定が無効です"}, Case{"0d", "2", nullptr}}) {
    screen.calls.clear();
    // Boxes accumulate across cases, so each case compares against the count taken before it.
    const std::size_t before = boxes.Calls().size();
    EditOf(*w, "patternByte0")->setText(QString::fromUtf8(c.first));
    EditOf(*w, "patternLength")->setText(QString::fromUtf8(c.count));
    w->findChild<QPushButton*>("search")->click();
    if (c.message != nullptr) {
      ASSERT_EQ(boxes.Calls().size(), before + 1) << c.first << "/" << c.count;
      EXPECT_EQ(boxes.Calls().back().text, QString::fromUtf8(c.message));
      // A refusal emits no signal.
      EXPECT_TRUE(screen.calls.empty());
    } else {
      EXPECT_EQ(boxes.Calls().size(), before);
      ASSERT_EQ(screen.calls.size(), 1u);
      EXPECT_EQ(screen.calls[0].first, Heard::SearchRequested);
      // The request stores the typed edits in the state: 0d as 0x0D and the count 2.
      EXPECT_EQ(state.PatternByte[0], 0x0D);
      EXPECT_EQ(state.PatternLength, 2);
    }
  }

  // The list reflects the state only after RefreshList. Each item shows the index right-aligned in
  // three places and the address with at least six hex digits, so 0x1234567 keeps all seven.
  state.ResultAddress = {0, 3, 0x1234567};
  w->RefreshList();
  EXPECT_EQ(w->findChild<QLabel*>("resultCount")->text(), QStringLiteral("3"));
  auto* list = w->findChild<QComboBox*>("results");
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(list->itemText(0), QStringLiteral("Sr=  0  Adr= 0x000000"));
  EXPECT_EQ(list->itemText(2), QStringLiteral("Sr=  2  Adr= 0x1234567"));

  // The count's spin stays within 1..8.
  auto* spin = w->findChild<platform::SpinArrows*>("patternLengthSpin");
  // The spin clamps to 1..8: stepping up from 8 stays at 8, and stepping down from 1 stays at 1.
  EditOf(*w, "patternLength")->setText(QStringLiteral("8"));
  spin->Step(+1);
  EXPECT_EQ(EditOf(*w, "patternLength")->text(), QStringLiteral("8"));
  EditOf(*w, "patternLength")->setText(QStringLiteral("1"));
  spin->Step(-1);
  EXPECT_EQ(EditOf(*w, "patternLength")->text(), QStringLiteral("1"));

  screen.calls.clear();
  w->close();
  // Closing schedules a deferred delete; posting DeferredDelete events runs it, after which the
  // QPointer must be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  // Closing emits Closed exactly once.
  ASSERT_EQ(screen.calls.size(), 1u);
  EXPECT_EQ(screen.calls[0].first, Heard::Closed);
}

// The result file is saved as the data is: a new name is asked about, a hard-linked file is
// rewritten in place after a question (both names keep it), a symbolic link is followed only
// when the user agrees, and a failure says why.
TEST(SequenceSearchWindow, ResultFileGoesThroughThePlannedSave) {
  // This is the file content expected for ResultAddress {0, 0x10}: one line per address, each
  // ended with CRLF, and a single space before Adr, unlike the list items.
  const QByteArray lines("Sr=  0 Adr= 0x000000\r\nSr=  1 Adr= 0x000010\r\n");
  const QString create = QStringLiteral("ファイル %1 は存在しません。\n作成しますか？");
  const QString inPlace = QStringLiteral("ファイル %1 は直接書き換えます。\n書込みが中断されるとファイルが壊れます。\n保存しますか？");
  const QString link = QStringLiteral("ファイル %1 は %2 へのリンクです。\nリンク先のファイルに書込みますか？");
  const QString written = QStringLiteral("指定ファイルに書き込みました");
  const QString failed = QStringLiteral("結果書き込み用txtファイルのオープンに失敗しました\n");
  enum class Setup { New, Existing, HardLinked, SymbolicLink, MissingFolder, Cancelled };
  const struct {
    const char* name;
    Setup setup;
    platform::Answer answer;
    QStringList boxes;  // texts asked and told, %1 the chosen path, %2 where a link leads
    bool writes;
  } cases[] = {
      {"new name, No", Setup::New, platform::Answer::No, {create}, false},
      {"new name, Yes", Setup::New, platform::Answer::Yes, {create, written}, true},
      {"existing file", Setup::Existing, platform::Answer::Yes, {written}, true},
      {"hard-linked file, No", Setup::HardLinked, platform::Answer::No, {inPlace}, false},
      {"hard-linked file, Yes", Setup::HardLinked, platform::Answer::Yes, {inPlace, written}, true},
      {"symbolic link, No", Setup::SymbolicLink, platform::Answer::No, {link}, false},
      {"symbolic link, Yes", Setup::SymbolicLink, platform::Answer::Yes, {link, written}, true},
      {"folder missing", Setup::MissingFolder, platform::Answer::Yes, {failed}, false},
      {"dialog cancelled", Setup::Cancelled, platform::Answer::Yes, {}, false},
  };
  search::SequenceSearchState state;
  state.ResultAddress = {0, 0x10};
  SequenceSearchWindow w(state);
  // Each case gets a fresh temporary folder, while the same window is reused for all of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    QString path = dir.filePath("result.txt");
    const QString other = dir.filePath("other.txt");  // a second name, or the link's target
    // put succeeds only when the file opens and every byte is written.
    auto put = [](const QString& p, const QByteArray& bytes) {
      QFile f(p);
      return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    auto read = [](const QString& p) {
      QFile f(p);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    if (c.setup == Setup::Existing || c.setup == Setup::HardLinked) { ASSERT_TRUE(put(path, "old")); }
    if (c.setup == Setup::HardLinked) {
      // Gives the file a second name. Its link count then exceeds one, which is what brings up the
      // in-place question, while a plain existing file is written without asking.
      std::filesystem::create_hard_link(path.toStdU16String(), other.toStdU16String());
    }
    if (c.setup == Setup::SymbolicLink) {
      ASSERT_TRUE(put(other, "old"));
      // A real link: on Windows QFile::link makes a shortcut file.
      if (!testing_support::MakeSymbolicLink(other.toStdU16String(), path.toStdU16String())) {
        // Where symbolic links cannot be made, the case is reported as skipped instead of failing.
        std::printf("skipped \"%s\": %s\n", c.name, testing_support::kNoSymbolicLinks);
        continue;
      }
    }
    // No such folders exist, so opening the chosen path fails and the failure message is shown.
    if (c.setup == Setup::MissingFolder) path = dir.filePath("no/such/dir/result.txt");
    // Every question in this case is answered with c.answer.
    ScopedMessageBoxRecorder boxes(c.answer);
    {
      // An empty answer cancels the save dialog. The scope closes before the message boxes are
      // checked.
      ScopedSaveFileAnswer answer(c.setup == Setup::Cancelled ? QString() : path);
      w.findChild<QPushButton*>("writeResults")->click();
      // One click asks for exactly one file name, with txt as the default suffix and txt (*.txt)
      // as the first filter.
      ASSERT_EQ(answer.Requests().size(), 1u);
      EXPECT_EQ(answer.Requests()[0].defaultSuffix, QStringLiteral("txt"));
      EXPECT_EQ(answer.Requests()[0].filters.front(), QStringLiteral("txt (*.txt)"));
    }
    ASSERT_EQ(boxes.Calls().size(), static_cast<std::size_t>(c.boxes.size()));
    for (qsizetype k = 0; k < c.boxes.size(); ++k) {
      // %1 is replaced by the chosen path; the link message also replaces %2 with the link target.
      const QString expected = c.boxes[k].contains("%2") ? c.boxes[k].arg(path, other) : c.boxes[k].arg(path);
      if (c.boxes[k] == failed) {
        // The failure message is compared only as a prefix, because the reason follows after its
        // newline.
        EXPECT_TRUE(boxes.Calls()[static_cast<std::size_t>(k)].text.startsWith(failed));
      } else {
        EXPECT_EQ(boxes.Calls()[static_cast<std::size_t>(k)].text, expected);
      }
      EXPECT_EQ(boxes.Calls()[static_cast<std::size_t>(k)].caption, QStringLiteral("確認"));
    }
    const bool existed = c.setup == Setup::Existing || c.setup == Setup::HardLinked || c.setup == Setup::SymbolicLink;
    // A written file holds the lines; an existing file that was not written keeps old; a file that
    // never existed still cannot be opened. For a symbolic link, path reads through to other.
    EXPECT_EQ(read(path), c.writes ? lines : existed ? QByteArray("old") : QByteArray("<none>"));
    if (c.setup == Setup::HardLinked || c.setup == Setup::SymbolicLink) {
      EXPECT_EQ(read(other), c.writes ? lines : QByteArray("old")) << "the other name sees the same file";
      // A followed link is written through and still remains a link afterwards.
      EXPECT_EQ(QFileInfo(path).isSymLink(), c.setup == Setup::SymbolicLink);
    }
  }
}

// Enter in the count edit moves the focus back to the first byte edit and does not close the
// window.
TEST(SequenceSearchWindow, EnterInTheCountWrapsToTheFirstByte) {
  search::SequenceSearchState state;
  SequenceSearchWindow w(state);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EditOf(w, "patternLength")->setFocus();
  QTest::keyClick(EditOf(w, "patternLength"), Qt::Key_Return);
  EXPECT_EQ(w.focusWidget(), EditOf(w, "patternByte0"));
  EXPECT_TRUE(w.isVisible());
}

// The fixture document holds 0x200 bytes, each equal to the low byte of its offset, so offset
// 0x1F8 holds 0xF8 and 0x1FF holds 0xFF. start_ is passed by reference and reset by the window.
class ByteMaintenanceWindow : public testing::Test {
 protected:
  ByteMaintenanceWindow() {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 0x200; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    doc_.LoadBytes(bytes, "");
    w_ = new ByteEditorWindow(doc_, start_);
    screen_.Listen(*w_, doc_);
    w_->show();
  }
  // If a test has already closed and deleted the window, the QPointer is null and this delete does
  // nothing.
  ~ByteMaintenanceWindow() override { delete w_.data(); }
  QString Current(int i) const {
    return w_->findChild<QLabel*>(QStringLiteral("currentByte%1").arg(i))->text();
  }
  QLineEdit* Edit(const char* name) const { return w_->findChild<QLineEdit*>(name); }
  QLineEdit* NewValue(int i) const {
    return w_->findChild<QLineEdit*>(QStringLiteral("newByte%1").arg(i));
  }
  void Click(const char* bar, QAbstractSlider::SliderAction action) {
    w_->findChild<QScrollBar*>(bar)->triggerAction(action);
  }

  ScreenStandIn screen_;
  [[nodiscard]] std::vector<std::uint8_t> Data() const {
    return doc_.ReadRange(0, doc_.Length());
  }
  document::DocumentBuffer doc_;
  document::Offset start_ = 0x77;  // a new window starts at 0 whatever was before
  QPointer<ByteEditorWindow> w_;
};

TEST_F(ByteMaintenanceWindow, OpensAtZeroAndShowsBytesAndOutside) {
  // The byte editor opens at (550, 100), apart from the search windows at (500, 100).
  EXPECT_EQ(w_->pos(), QPoint(550, 100));
  EXPECT_EQ(start_, 0u);
  EXPECT_EQ(Edit("address")->text(), QStringLiteral("0"));
  // The range shows the last valid offset, 0x200 - 1.
  EXPECT_EQ(w_->findChild<QLabel*>("addressRange")->text(), QStringLiteral("0～0x1FF"));
  EXPECT_EQ(Current(0), QStringLiteral("00"));
  EXPECT_EQ(Current(9), QStringLiteral("09"));
  // Two spaces in a new-value edit mean no change for that byte.
  EXPECT_EQ(Edit("newByte0")->text(), QStringLiteral("  "));

  Edit("address")->setText(QStringLiteral("1f8"));
  Edit("address")->setFocus();
  // Enter reformats 1f8 as eight upper-case digits and shows ten bytes from 0x1F8. Index 7 is
  // 0x1FF, which holds FF; indexes 8 and 9 fall past 0x200. The focus then moves to the first
  // new-value edit.
  QTest::keyClick(Edit("address"), Qt::Key_Return);
  EXPECT_EQ(Edit("address")->text(), QStringLiteral("000001F8"));
  EXPECT_EQ(Current(7), QStringLiteral("FF"));
  EXPECT_EQ(Current(8), QStringLiteral("外"));
  EXPECT_EQ(Current(9), QStringLiteral("外"));
  EXPECT_EQ(w_->focusWidget(), Edit("newByte0"));

  // Addresses past 31 bits are accepted and simply lie outside the data.
  Edit("address")->setText(QStringLiteral("FFFFFFFF"));
  // EnterAddress applies the address the way Enter does, without the key event.
  w_->EnterAddress();
  EXPECT_EQ(Current(0), QStringLiteral("外"));
}

TEST_F(ByteMaintenanceWindow, WriteChangesOnlyBytesInsideTheDataAndNotifies) {
  Edit("address")->setText(QStringLiteral("1F8"));
  w_->EnterAddress();
  // All ten new values are set to ee, and then the first two are overridden. The single digit f
  // becomes 0x0F, and the spaces leave 0x1F9 as it is. Indexes 8 and 9 lie outside the data and
  // are dropped, so the length stays 0x200.
  for (int i = 0; i < 10; ++i) NewValue(i)->setText(QStringLiteral("ee"));
  Edit("newByte0")->setText(QStringLiteral("f"));
  Edit("newByte1")->setText(QStringLiteral("  "));
  const std::vector<std::uint8_t> before = Data();
  std::vector<std::uint8_t> expected = before;
  expected[0x1F8] = 0x0F;
  for (std::size_t k = 0x1FA; k < 0x200; ++k) expected[k] = 0xEE;
  w_->findChild<QPushButton*>("write")->click();
  EXPECT_EQ(Data(), expected);
  ASSERT_EQ(screen_.calls.size(), 1u);
  // The whole write reaches the screen as a single Changed notification.
  EXPECT_EQ(screen_.calls[0].first, Heard::DataChanged);
  // The current bytes follow the data at once, also when an undo takes the write back.
  EXPECT_EQ(Current(0), QStringLiteral("0F"));
  EXPECT_EQ(Current(2), QStringLiteral("EE"));
  ASSERT_TRUE(doc_.Undo());  // one step for the whole write
  EXPECT_EQ(Data(), before);
  // After the undo, index 0 again shows the original 0xF8.
  EXPECT_EQ(Current(0), QStringLiteral("F8"));
  EXPECT_FALSE(doc_.CanUndo());

  // A write that changes nothing is no step and tells nobody.
  screen_.calls.clear();
  for (int i = 0; i < 10; ++i) NewValue(i)->setText(QStringLiteral("  "));
  // Writing F8 over F8 with every other edit blank changes no byte.
  Edit("newByte0")->setText(QStringLiteral("F8"));
  w_->findChild<QPushButton*>("write")->click();
  EXPECT_TRUE(screen_.calls.empty());
  EXPECT_FALSE(doc_.CanUndo());
}

// A sparse file of 5 GiB: the window reads and writes at the 31- and 32-bit boundaries and
// at the file's end as anywhere else.
TEST(ByteMaintenanceWindowBigFile, ReadsAndWritesPastFourGibibytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sparse.bin"));
  // 5 << 30 is 0x140000000, so the last offset is 0x13FFFFFFF, as the range label shows.
  const document::Offset size = document::Offset{5} << 30;
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize extends the empty file without writing data, so the contents are holes that read 0.
    ASSERT_TRUE(f.resize(size));
  }
  document::DocumentBuffer doc;
  doc.LoadDataFile(path.toStdString());
  ASSERT_EQ(doc.Length(), size);
  // Passed by reference: each address entered is checked through this variable.
  document::Offset start = 0;
  ByteEditorWindow w(doc, start);
  EXPECT_EQ(w.findChild<QLabel*>("addressRange")->text(), QStringLiteral("0～0x13FFFFFFF"));
  struct Case {
    const char* typed;
    const char* shown;
    document::Offset start;
    int inside;  // of the ten bytes shown
  };
  // Addresses of eight digits or fewer are shown as eight digits; wider ones are shown whole. From
  // 0x13FFFFFFC only 0x140000000 - 0x13FFFFFFC = 4 bytes lie inside.
  const Case cases[] = {
      {"7FFFFFFB", "7FFFFFFB", 0x7FFFFFFB, 10},      // across 2^31
      {"FFFFFFFB", "FFFFFFFB", 0xFFFFFFFB, 10},      // across 2^32
      {"100000010", "100000010", 0x100000010, 10},   // wider than eight digits
      {"13FFFFFFC", "13FFFFFFC", 0x13FFFFFFC, 4},    // the end: the rest reads 外
      {"140000000", "140000000", 0x140000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EditOf(w, "address")->setText(QString::fromLatin1(c.typed));
    w.EnterAddress();
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(EditOf(w, "address")->text(), QString::fromLatin1(c.shown));
    for (int i = 0; i < 10; ++i) {
      // Sets the new values a0..a9 as two lower-case hex digits, one per index.
      EditOf(w, QStringLiteral("newByte%1").arg(i).toLatin1().constData())->setText(QStringLiteral("%1").arg(0xA0 + i, 2, 16));
      // A hole reads 0; the file's final 0x00 reads 0x1A.
      const QString before = c.start + i == size - 1 ? QStringLiteral("1A") : QStringLiteral("00");
      EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("currentByte%1").arg(i))->text(),
                i < c.inside ? before : QStringLiteral("外"));
    }
    // Only the bytes inside the data are written; Read then returns that count.
    w.WriteValues();
    // Filled with 0xFF so that a slot Read leaves untouched cannot pass for a written value.
    std::vector<std::uint8_t> got(10, 0xFF);
    ASSERT_EQ(doc.Read(c.start, got), c.inside);
    for (int i = 0; i < c.inside; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], 0xA0 + i) << i;
  }
  // The bars step across 2^32 too.
  EditOf(w, "address")->setText(QStringLiteral("FFFFFFFF"));
  // LineUp on the one-byte bar raises the address by one, from 0xFFFFFFFF to 0x100000000, without
  // stopping at 32 bits.
  w.Scroll(search::AddressBar::By1, search::ScrollStep::LineUp);
  EXPECT_EQ(EditOf(w, "address")->text(), QStringLiteral("100000000"));
  // 0x100000000 is 0xFFFFFFFB + 5, so the case above wrote 0xA0 + 5 there.
  EXPECT_EQ(w.findChild<QLabel*>("currentByte0")->text(), QStringLiteral("A5"));  // written above
  // When the variable is set, a picture of the window is saved into that folder.
  if (const char* grabs = std::getenv("TYLD_TEST_GRAB_DIR")) {
    w.show();
    w.grab().save(QDir(QString::fromUtf8(grabs)).filePath(QStringLiteral("byte-editor-past-4gib.png")));
  }
  w.close();
}

TEST_F(ByteMaintenanceWindow, BarsStepRoundAndRefresh) {
  struct Case {
    const char* address;
    const char* bar;
    QAbstractSlider::SliderAction action;
    const char* shown;
  };
  using A = QAbstractSlider;
  // SliderSingleStepSub raises the address and SliderSingleStepAdd lowers it. Results stay within
  // 0..0x1FF: 0x1FF raised stays 0x1FF, and 0 lowered stays 0. With the 0x10 bar, 0x1F0 raised
  // stays 0x1F0, and 0x15 lowered lands on 0x10. With the 0x100 bar, 0x150 raised lands on 0x100.
  for (const Case& c : {Case{"1FE", "by1Bar", A::SliderSingleStepSub, "000001FF"},
                        Case{"1FF", "by1Bar", A::SliderSingleStepSub, "000001FF"},
                        Case{"1", "by1Bar", A::SliderSingleStepAdd, "00000000"},
                        Case{"0", "by1Bar", A::SliderSingleStepAdd, "00000000"},
                        Case{"1E0", "by10Bar", A::SliderSingleStepSub, "000001F0"},
                        Case{"1F0", "by10Bar", A::SliderSingleStepSub, "000001F0"},
                        Case{"15", "by10Bar", A::SliderSingleStepAdd, "00000010"},
                        Case{"150", "by100Bar", A::SliderSingleStepSub, "00000100"}}) {
    Edit("address")->setText(QString::fromUtf8(c.address));
    Edit("newByte0")->setText(QStringLiteral("AB"));
    Click(c.bar, c.action);
    EXPECT_EQ(Edit("address")->text(), QString::fromUtf8(c.shown)) << c.address << " bar " << c.bar;
    // Any step clears the pending new values back to two spaces.
    EXPECT_EQ(Edit("newByte0")->text(), QStringLiteral("  ")) << "new values are cleared by a step";
  }
  Edit("address")->setText(QStringLiteral("1E"));
  Click("by1Bar", A::SliderSingleStepSub);
  // Stepping from 0x1E to 0x1F also refreshes the current bytes; the byte at 0x1F is 0x1F.
  EXPECT_EQ(Current(0), QStringLiteral("1F"));
}

TEST_F(ByteMaintenanceWindow, KeyboardAndClose) {
  w_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w_.data()));
  Edit("newByte9")->setFocus();
  // Tab from the last new-value edit wraps around to the address edit.
  QTest::keyClick(Edit("newByte9"), Qt::Key_Tab);
  EXPECT_EQ(w_->focusWidget(), Edit("address"));
  QTest::keyClicks(Edit("address"), "zz12");  // non-hex characters are not typed
  EXPECT_EQ(Edit("address")->text(), QStringLiteral("12"));
  // Escape closes the window, which then deletes itself like the others; Closed is the last signal
  // heard.
  QTest::keyClick(w_.data(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w_.isNull());
  ASSERT_FALSE(screen_.calls.empty());
  EXPECT_EQ(screen_.calls.back().first, Heard::Closed);
}

TEST(PositionCalculator, ConvertsJumpsFiltersKeysAndCloses) {
  ScreenStandIn screen;
  QPointer<tools::PositionCalculatorWindow> w = new tools::PositionCalculatorWindow;
  screen.Listen(*w);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.data()));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("16進<->10進数字位置計算"));
  QLineEdit* dec = EditOf(*w, "decimalPosition");
  QLineEdit* hex = EditOf(*w, "hexPosition");
  // The decimal edit has the focus when the window opens.
  EXPECT_EQ(w->focusWidget(), dec);

  dec->setText(QStringLiteral("256"));
  w->findChild<QPushButton*>("toHex")->click();
  EXPECT_EQ(hex->text(), QStringLiteral("100"));
  hex->setText(QStringLiteral("ff"));
  w->findChild<QPushButton*>("toDecimal")->click();
  EXPECT_EQ(dec->text(), QStringLiteral("255"));

  hex->setText(QStringLiteral("FFFFFFFF"));
  // A jump first converts the hex text, fills the decimal edit and then emits the position:
  // FFFFFFFF is 4294967295.
  w->findChild<QPushButton*>("jumpHex")->click();
  ASSERT_EQ(screen.calls.size(), 1u);
  EXPECT_EQ(screen.calls[0], (std::pair<Heard, std::int64_t>{Heard::JumpRequested, 4294967295}));
  EXPECT_EQ(dec->text(), QStringLiteral("4294967295"));
  dec->setText(QStringLiteral("0"));
  w->findChild<QPushButton*>("jumpDecimal")->click();
  EXPECT_EQ(screen.calls.back(), (std::pair<Heard, std::int64_t>{Heard::JumpRequested, 0}));
  // Positions past 4 GiB go through whole, shown as wide as they need.
  dec->setText(QStringLiteral("5368709120"));
  w->findChild<QPushButton*>("jumpDecimal")->click();
  EXPECT_EQ(screen.calls.back(), (std::pair<Heard, std::int64_t>{Heard::JumpRequested, 5368709120}));
  EXPECT_EQ(hex->text(), QStringLiteral("140000000"));
  if (const char* grabs = std::getenv("TYLD_TEST_GRAB_DIR"))
    w->grab().save(QDir(QString::fromUtf8(grabs)).filePath(QStringLiteral("calculator-past-4gib.png")));

  // Keys: G and space are consumed, keypad 5 types 5, the caret keys and Delete edit,
  // Tab/Enter walk and wrap.
  for (QLineEdit* e : {dec, hex}) {
    e->clear();
    e->setFocus();
    // 12 with the caret moved left sits between the 1 and the 2. G and space are swallowed, and
    // keypad 5 inserts 5, giving 152. Home plus Delete removes the 1, giving 52. Right at the end
    // does not move the caret, so the 3 is appended, giving 523.
    QTest::keyClicks(e, "12");
    QTest::keyClick(e, Qt::Key_Left);
    QTest::keyClick(e, Qt::Key_G);
    QTest::keyClick(e, Qt::Key_Space);
    QTest::keyClick(e, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(e->text(), QStringLiteral("152"));
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Right);
    QTest::keyClicks(e, "3");
    EXPECT_EQ(e->text(), QStringLiteral("523"));
  }
  hex->setText(QStringLiteral("ab"));
  QTest::keyClicks(hex, "c");
  // The hex edit shows letters in upper case, including ones typed earlier.
  EXPECT_EQ(hex->text(), QStringLiteral("ABC"));
  dec->setFocus();
  QTest::keyClick(dec, Qt::Key_Tab);
  EXPECT_EQ(w->focusWidget(), hex);
  // Return in the last edit wraps to the decimal edit and leaves the window open.
  QTest::keyClick(hex, Qt::Key_Return);
  EXPECT_EQ(w->focusWidget(), dec);
  EXPECT_TRUE(w->isVisible());

  screen.calls.clear();
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  ASSERT_EQ(screen.calls.size(), 1u);
  EXPECT_EQ(screen.calls[0].first, Heard::Closed);
}

// A tool window goes beside the page, past the tools already open; only when no side has
// room does it cover something, and then the page rather than another tool.
TEST(ToolPlacement, BesideThePageAndClearOfOtherTools) {
  // The screen is 1600 by 1000 and the tool is 300 by 200. A page ending at x 700 puts the tool at
  // 700, level with the page top. A page filling 1000..1600 sends it left to 1000 - 300 = 700. A
  // tool already at (700, 100) pushes it down to y 300. A page 700 high and full width puts it
  // below, at y 700.
  const QRect screen(0, 0, 1600, 1000);
  const QSize tool(300, 200);
  const struct {
    const char* name;
    QRect page;
    QList<QRect> taken;
    QPoint want;
  } cases[] = {
      {"right of the page", {100, 100, 600, 800}, {}, {700, 100}},
      {"left when the right is full", {1000, 50, 600, 800}, {}, {700, 50}},
      {"right, below a tool there", {100, 100, 600, 800}, {{700, 100, 300, 200}}, {700, 300}},
      {"below when neither side has room", {0, 0, 1600, 700}, {}, {0, 700}},
      {"over the page, clear of the tool", {0, 0, 1600, 1000}, {{1300, 800, 300, 200}}, {1300, 0}},
  };
  for (const auto& c : cases) {
    const QPoint at = PlaceBeside(tool, c.page, c.taken, screen);
    EXPECT_EQ(at, c.want) << c.name;
    const QRect r(at, tool);
    // Every placement must lie fully on the screen and overlap none of the rectangles already
    // taken.
    EXPECT_TRUE(screen.contains(r)) << c.name;
    for (const QRect& t : c.taken) EXPECT_FALSE(r.intersects(t)) << c.name;
  }
}

}  // namespace
}  // namespace tyld::tools
