// The search and byte tools driven through the real screens inside the main frame: the
// commands reach them, the marks and titles follow, the tool windows stay single, and
// saving writes exactly the edited bytes.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "search/highlights.h"

#include "document/document_buffer.h"
#include "app/main_window.h"
#include "document/startup_state.h"
#include "ascii/ascii_layout.h"
#include "ascii/ascii_view.h"
#include "binary/binary_layout.h"
#include "binary/binary_view.h"
#include "pages/screen_action.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "tools/dialog_support.h"
#include "search/search_state.h"
#include "settings/settings_file.h"
#include "settings/side_options.h"
#include <tuple>
#include "../support/test_workspace.h"

namespace tyld::app {
namespace {

using platform::Answer;
using pages::ScreenAction;
using platform::ScopedMessageBoxRecorder;

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs `command` and, once its modal dialog is up, lets `act` fill and close it.
template <class Dialog>
void WithModal(const std::function<void()>& command, const std::function<void(Dialog&)>& act) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dlg == nullptr) return;
    seen = true;
    act(*dlg);
    if (dlg->isVisible()) dlg->reject();  // never leave the test waiting
  });
  command();
  EXPECT_TRUE(seen) << "no dialog was shown";
}

class ScreenWiring : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    state_.paths = {dir_.filePath("YDsettei.bin").toStdString(), dir_.path().toStdString()};
    ASSERT_EQ(settings::InitialiseSettings(state_.paths.SettingsPath, state_.record, state_.live), settings::FileAccess::Done);
    frame_ = std::make_unique<app::MainWindow>(state_.workspace);
    frame_->CreateScreens([this](QWidget* p) { return bin_ = new binary::BinaryView(state_.workspace, p); },
                          [this](QWidget* p) { return asc_ = new ascii::AsciiView(state_.workspace, p); });
  }
  void TearDown() override {
    frame_->hide();  // a shown frame torn down at once re-activates screens during its own destruction
    frame_.reset();
  }

  QString Load(const QByteArray& bytes, const char* name = "data.bin") {
    const QString path = dir_.filePath(QString::fromUtf8(name));
    WriteFile(path, bytes);
    EXPECT_TRUE(frame_->LoadFile(path));
    return path;
  }
  // The binary screen's marks of every byte, as its pages compute them.
  std::vector<std::uint8_t> BinMarks() const {
    const std::vector<std::uint8_t> bytes = state_.document.ReadRange(0, state_.document.Length());
    std::vector<std::uint8_t> marks(bytes.size());
    search::MarkRange(state_.searches.marks, bytes, 0, marks);
    return marks;
  }
  // For looking at a result: with TYLD_TEST_GRAB_DIR=<dir> a picture of the window is
  // saved there (run under a real display to see the fonts).
  void Picture(const char* name) {
    const char* grabDir = std::getenv("TYLD_TEST_GRAB_DIR");
    if (grabDir == nullptr) return;
    frame_->resize(1200, 800);
    frame_->show();
    QApplication::processEvents();
    frame_->grab().save(QDir(QString::fromUtf8(grabDir)).filePath(QString::fromUtf8(name)));
    frame_->hide();
  }
  void ActivateBinary() {
    frame_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(bin_->parentWidget()));
    ASSERT_EQ(frame_->MdiArea()->activeSubWindow()->widget(), bin_);
  }

  QTemporaryDir dir_;
  testing_support::TestWorkspace state_;
  std::unique_ptr<app::MainWindow> frame_;
  binary::BinaryView* bin_ = nullptr;
  ascii::AsciiView* asc_ = nullptr;
};

TEST_F(ScreenWiring, SearchesRefuseWithoutData) {
  ScopedMessageBoxRecorder boxes;
  EXPECT_TRUE(asc_->Run(ScreenAction::StringSearch));
  EXPECT_TRUE(bin_->Run(ScreenAction::ByteSearch));
  ASSERT_EQ(boxes.Calls().size(), 2u);
  for (const auto& call : boxes.Calls()) {
    EXPECT_EQ(call.text, QStringLiteral("ファイルが読み出されていません"));
    EXPECT_EQ(call.caption, QStringLiteral("サーチできません"));
  }
  EXPECT_TRUE(asc_->CanRun(ScreenAction::StringSearch));
  EXPECT_FALSE(bin_->CanRun(ScreenAction::Save));  // nothing to save, nowhere to write
  EXPECT_FALSE(bin_->CanRun(ScreenAction::SaveAs));
}

// The same on a worker, as for a big text: the same marks, and the document free again.
TEST_F(ScreenWiring, StringSearchColoursMatchesOnTheAsciiScreenAndCancelRemovesThem) {
  for (const std::int64_t aside : {asc_->SearchAsideFrom, std::int64_t{1}}) {
  SCOPED_TRACE(aside);
  asc_->SearchAsideFrom = aside;
  Load("aaaa abc\r\nxabc\r\n", "text.txt");
  WithModal<QDialog>([this] { asc_->Run(ScreenAction::StringSearch); },
                     [](QDialog& d) {
                       d.findChild<QLineEdit*>()->setText(QStringLiteral("abc"));
                       d.findChildren<QComboBox*>().front()->setCurrentIndex(1);
                       d.accept();
                     });
  const ascii::TextModel whole = asc_->Screen().RowsModel(0, -1);
  const std::string_view text = whole.LcBuf();
  const auto marks = whole.LcMark();
  ASSERT_EQ(marks.size(), text.size());
  std::string marked;
  for (std::size_t k = 0; k < text.size(); ++k) marked += marks[k] == 0x01 ? text[k] : marks[k] == 0 ? '.' : '?';
  EXPECT_EQ(std::count(marked.begin(), marked.end(), 'a'), 2);
  EXPECT_EQ(marked.find('?'), std::string::npos);
  EXPECT_NE(marked.find("abc"), std::string::npos);
  EXPECT_EQ(state_.searches.strings.Text(0), "abc");
  EXPECT_FALSE(state_.document.Busy());
  Picture("string_search.png");

  asc_->Run(ScreenAction::CancelStringSearch);
  const ascii::TextModel after = asc_->Screen().RowsModel(0, -1);
  EXPECT_TRUE(std::all_of(after.LcMark().begin(), after.LcMark().end(), [](std::uint8_t m) { return m == 0; }));
  EXPECT_EQ(state_.searches.strings.SearchColour[0], 0);
  EXPECT_EQ(state_.searches.strings.Text(0), "abc");  // shown again next time
  }
}

// After a string search the view turns to a hit and frames it; F3 / Shift+F3 walk the hits
// and stop at the ends with a message; Ctrl+F opens the active screen's search.
TEST_F(ScreenWiring, StringSearchHitsAreCountedFramedAndSteppedThrough) {
  QByteArray text;
  for (int i = 0; i < 600; ++i) text += (i == 3 || i == 300 || i == 599 ? "line KEY " : "line ") + QByteArray::number(i) + "\r\n";
  Load(text, "hits.txt");
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  asc_->setFocus();
  const auto search = [this](const char* what) {
    WithModal<QDialog>([this] { asc_->Run(ScreenAction::StringSearch); },
                       [what](QDialog& d) {
                         d.findChild<QLineEdit*>()->setText(QString::fromLatin1(what));
                         d.findChildren<QComboBox*>().front()->setCurrentIndex(1);
                         d.accept();
                       });
  };
  const ascii::TextModel whole = asc_->Screen().RowsModel(0, -1);
  const std::string_view lc = whole.LcBuf();
  std::vector<std::int64_t> hits;
  for (std::size_t p = lc.find("KEY"); p != std::string_view::npos; p = lc.find("KEY", p + 1))
    hits.push_back(static_cast<std::int64_t>(p));
  ASSERT_EQ(hits.size(), 3u);
  const auto sheetOf = [this, &hits](int k) { return asc_->Screen().SheetOfText(hits[static_cast<std::size_t>(k)]); };
  ASSERT_LT(sheetOf(0), sheetOf(1));
  ASSERT_LT(sheetOf(1), sheetOf(2));
  ASSERT_EQ(sheetOf(2), asc_->PageCount() - 1);

  // From a sheet between the first two hits the search goes on to the second.
  asc_->Run(ScreenAction::FirstPage);
  while (asc_->CurrentPage() <= sheetOf(0)) asc_->Run(ScreenAction::NextPage);
  ScopedMessageBoxRecorder boxes;
  search("KEY");
  EXPECT_TRUE(boxes.Calls().empty());
  EXPECT_EQ(frame_->statusBar()->currentMessage(), QStringLiteral("該当文字列 3 箇所"));
  EXPECT_EQ(asc_->Screen().hitFirst, hits[1]);
  EXPECT_EQ(asc_->Screen().hitEnd, hits[1] + 3);
  EXPECT_EQ(asc_->CurrentPage(), sheetOf(1));
  Picture("string_search_hit.png");
  frame_->show();  // the picture hides the frame; the keys below need it active
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  asc_->setFocus();

  const struct {
    Qt::KeyboardModifiers modifiers;
    int hit;              // the framed hit after the key
    const char* message;  // or nullptr
  } steps[] = {{Qt::NoModifier, 2, nullptr},
               {Qt::NoModifier, 2, "これより後に該当文字列はありません。"},
               {Qt::ShiftModifier, 1, nullptr},
               {Qt::ShiftModifier, 0, nullptr},
               {Qt::ShiftModifier, 0, "これより前に該当文字列はありません。"},
               {Qt::NoModifier, 1, nullptr}};
  for (const auto& step : steps) {
    const std::size_t before = boxes.Calls().size();
    QTest::keyClick(asc_, Qt::Key_F3, step.modifiers);
    SCOPED_TRACE(testing::Message() << "to hit " << step.hit);
    EXPECT_EQ(asc_->Screen().hitFirst, hits[static_cast<std::size_t>(step.hit)]);
    EXPECT_EQ(asc_->CurrentPage(), sheetOf(step.hit));
    if (step.message == nullptr) {
      EXPECT_EQ(boxes.Calls().size(), before);
    } else {
      ASSERT_EQ(boxes.Calls().size(), before + 1);
      EXPECT_EQ(boxes.Calls().back().text, QString::fromUtf8(step.message));
    }
  }

  // Past the last hit's sheet nothing follows: the search shows the last one before it.
  asc_->Run(ScreenAction::LastPage);
  search("KEY");
  EXPECT_EQ(asc_->Screen().hitFirst, hits[2]);

  std::size_t before = boxes.Calls().size();
  search("NOWHERE");
  ASSERT_EQ(boxes.Calls().size(), before + 1);
  EXPECT_EQ(boxes.Calls().back().text, QStringLiteral("該当文字列はありませんでした。"));
  EXPECT_EQ(asc_->Screen().hitEnd, asc_->Screen().hitFirst);  // nothing framed
  before = boxes.Calls().size();
  QTest::keyClick(asc_, Qt::Key_F3);
  ASSERT_EQ(boxes.Calls().size(), before + 1);
  EXPECT_EQ(boxes.Calls().back().text, QStringLiteral("該当文字列はありませんでした。"));

  // Ctrl+F: the search of the screen that is active.
  for (pages::PagedView* view : {static_cast<pages::PagedView*>(asc_), static_cast<pages::PagedView*>(bin_)}) {
    frame_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    view->setFocus();
    frame_->UpdateCommandUi();
    QString caption;
    WithModal<QDialog>([view] { QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier); },
                       [&caption](QDialog& d) { caption = d.windowTitle(); });
    EXPECT_EQ(caption, view == asc_ ? QStringLiteral("文字列サーチ") : QStringLiteral("サーチバイト指定"));
  }
}

// A page taller than the pane: a hit on its last line scrolls the page until the hit is in
// view, one on its first line shows the page from its top, on both screens.
TEST_F(ScreenWiring, AHitLowOnATallPageIsScrolledIntoView) {
  frame_->resize(900, 480);
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  const auto expectInView = [](pages::PagedView& view, const pages::PageSpot& spot) {
    const double top = static_cast<double>(view.CurrentPage()) * view.PageStride();
    const double lines = view.viewport()->height() / view.ScreenGridPitch();
    const double chars = view.viewport()->width() / static_cast<double>(view.ScreenCharWidth());
    EXPECT_GE(top + spot.line, view.VScrollPos());
    EXPECT_LE(top + spot.lineEnd, view.VScrollPos() + lines);
    EXPECT_GE(spot.charFirst, view.HScrollPos());
    EXPECT_LE(spot.charEnd, view.HScrollPos() + chars);
  };
  const auto stepAndCheck = [&](pages::PagedView& view, const std::function<pages::PageSpot()>& spotOfHit,
                                const char* picture) {
    SCOPED_TRACE(view.windowTitle().toStdString());
    view.setFocus();
    // From the first row's hit to the last row's: the page scrolls, and back to its top.
    ASSERT_EQ(view.CurrentPage(), 0);
    EXPECT_EQ(view.VScrollPos(), 0);
    expectInView(view, spotOfHit());
    QTest::keyClick(&view, Qt::Key_F3);
    ASSERT_EQ(view.CurrentPage(), 0);
    EXPECT_GT(view.VScrollPos(), 0);
    expectInView(view, spotOfHit());
    if (std::getenv("TYLD_TEST_GRAB_DIR") != nullptr) {
      // The picture is taken at the pane size under test; the frame comes back active.
      frame_->grab().save(QDir(QString::fromUtf8(std::getenv("TYLD_TEST_GRAB_DIR"))).filePath(QString::fromUtf8(picture)));
    }
    QTest::keyClick(&view, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(view.VScrollPos(), 0);
    EXPECT_EQ(view.HScrollPos(), 0);
    expectInView(view, spotOfHit());
  };

  // ASCII: "KEY" on the first row of the first sheet and on the last row of its last column.
  QByteArray text;
  for (int i = 0; i < 400; ++i) text += "line " + QByteArray::number(i) + "\r\n";
  Load(text, "rows.txt");
  const int columns = ascii::ColumnsPerSheet(state_.live.ascii, asc_->Screen().layout);
  ASSERT_GT(asc_->Screen().Rows().ColumnPageCount(), columns);
  const int lastRow = columns * asc_->Screen().Rows().linesPerPage - 1;
  text.clear();
  for (int i = 0; i < 400; ++i) text += (i == 0 || i == lastRow ? "KEY " : "line ") + QByteArray::number(i) + "\r\n";
  Load(text, "rows.txt");
  WithModal<QDialog>([this] { asc_->Run(ScreenAction::StringSearch); },
                     [](QDialog& d) {
                       d.findChild<QLineEdit*>()->setText(QStringLiteral("KEY"));
                       d.findChildren<QComboBox*>().front()->setCurrentIndex(1);
                       d.accept();
                     });
  stepAndCheck(*asc_, [this] { return asc_->Screen().SpotOfText(asc_->Screen().hitFirst, asc_->Screen().hitEnd); },
               "string_search_scrolled.png");

  // Binary: the marked byte 'A' at the page's first byte and on its last line.
  ActivateBinary();
  const binary::DumpPaging paging(1, state_.live.binary);
  std::string bytes(static_cast<std::size_t>(paging.BytesPerPage() * 2), '.');
  bytes[0] = 'A';
  bytes[static_cast<std::size_t>(paging.BytesPerPage() - 3)] = 'A';
  Load(QByteArray::fromStdString(bytes));
  search::ByteSearchState& search = state_.searches.bytes;
  search.SearchByte[0] = 'A';
  search.ByteColour[0] = 1;
  search.ByteSearchActive = 1;
  bin_->ApplyByteSearch();
  QTest::keyClick(bin_, Qt::Key_F3);
  ASSERT_EQ(bin_->Screen().hitFirst, 0);
  stepAndCheck(*bin_, [this] { return bin_->Screen().SpotOfByte(bin_->Screen().hitFirst); }, "byte_hit_scrolled.png");
}

TEST_F(ScreenWiring, ByteSearchMarksBytesAndNamesThemInTheTitle) {
  Load(QByteArray("\x0A\x41\x0D\x0A", 4));
  WithModal<QDialog>([this] { bin_->Run(ScreenAction::ByteSearch); },
                     [](QDialog& d) {
                       const auto edits = d.findChildren<QLineEdit*>();
                       const auto combos = d.findChildren<QComboBox*>();
                       edits[0]->setText(QStringLiteral("0a"));
                       combos[0]->setCurrentIndex(1);
                       edits[1]->setText(QStringLiteral("0D"));
                       combos[1]->setCurrentIndex(4);
                       d.accept();
                     });
  // The hits are counted on a worker: three bytes of the four.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !bin_->Count().Running(); }, 5000));
  EXPECT_TRUE(bin_->TitleText().contains(QStringLiteral("ﾊﾞｲﾄｻｰﾁ中 [0A h0D h] 該当=3 Landscape"))) << bin_->TitleText().toStdString();
  Picture("byte_search.png");
  EXPECT_EQ(BinMarks(),
            (std::vector<std::uint8_t>{0x01, 0, 0x08, 0x01}));
  bin_->Run(ScreenAction::CancelByteSearch);
  EXPECT_FALSE(bin_->TitleText().contains(QStringLiteral("ﾊﾞｲﾄｻｰﾁ中")));
  const std::vector<std::uint8_t> none = BinMarks();
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::uint8_t m) { return m == 0; }));
}

TEST_F(ScreenWiring, SequenceSearchWindowIsSingleAndListsWhatTheScreenFinds) {
  // (A last byte 0x00 would be read as 0x1A, so the data ends in another byte.)
  Load(QByteArray("\x0D\x0A\x00\x0D\x0A\x00\xFF", 7));
  bin_->Run(ScreenAction::SequenceSearch);
  QPointer<tools::SequenceSearchWindow> w = bin_->SequenceSearch();
  ASSERT_FALSE(w.isNull());
  bin_->Run(ScreenAction::SequenceSearch);
  EXPECT_EQ(bin_->SequenceSearch(), w.data());
  EXPECT_EQ(bin_->findChildren<tools::SequenceSearchWindow*>().size(), 1);

  ScopedMessageBoxRecorder boxes;
  w->findChild<QLineEdit*>("patternByte0")->setText(QStringLiteral("0d"));
  w->findChild<QLineEdit*>("patternByte1")->setText(QStringLiteral("0a"));
  w->findChild<QLineEdit*>("patternByte2")->setText(QStringLiteral("00"));
  w->findChild<QLineEdit*>("patternLength")->setText(QStringLiteral("3"));
  w->findChild<QPushButton*>("search")->click();
  EXPECT_TRUE(boxes.Calls().empty());
  EXPECT_EQ(w->findChild<QLabel*>("resultCount")->text(), QStringLiteral("2"));
  EXPECT_EQ(w->findChild<QComboBox*>("results")->itemText(1), QStringLiteral("Sr=  1  Adr= 0x000003"));
  EXPECT_EQ(BinMarks(),
            (std::vector<std::uint8_t>{2, 2, 2, 2, 2, 2, 0}));

  const QString out = dir_.filePath("found.txt");
  {
    boxes.SetAnswer(platform::Answer::Yes);  // create it
    tools::ScopedSaveFileAnswer answer(out);
    w->findChild<QPushButton*>("writeResults")->click();
  }
  EXPECT_EQ(ReadFile(out), QByteArray("Sr=  0 Adr= 0x000000\r\nSr=  1 Adr= 0x000003\r\n"));

  w->findChild<QLineEdit*>("patternByte0")->setText(QStringLiteral("41"));
  w->findChild<QLineEdit*>("patternLength")->setText(QStringLiteral("1"));
  w->findChild<QPushButton*>("search")->click();
  ASSERT_EQ(boxes.Calls().size(), 3u);  // create it?, written, then nothing found
  EXPECT_EQ(boxes.Calls()[2].text, QStringLiteral("該当バイト列はありませんでした。"));
  EXPECT_EQ(w->findChild<QLabel*>("resultCount")->text(), QStringLiteral("0"));
  EXPECT_EQ(w->findChild<QComboBox*>("results")->count(), 0);

  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(bin_->SequenceSearch(), nullptr);
  bin_->Run(ScreenAction::SequenceSearch);  // a new one opens
  EXPECT_NE(bin_->SequenceSearch(), nullptr);
}

// Choosing a result in the window turns the binary screen to the hit's page.
TEST_F(ScreenWiring, ChoosingASequenceResultTurnsToItsPage) {
  QByteArray data(20000, '.');
  data.replace(100, 4, "\x12\x34\x56\x78", 4);
  data.replace(15000, 4, "\x12\x34\x56\x78", 4);
  Load(data);
  bin_->Run(ScreenAction::SequenceSearch);
  tools::SequenceSearchWindow* w = bin_->SequenceSearch();
  ASSERT_NE(w, nullptr);
  const char* bytes[] = {"12", "34", "56", "78"};
  for (int i = 0; i < 4; ++i) w->findChild<QLineEdit*>(QStringLiteral("patternByte%1").arg(i))->setText(QString::fromLatin1(bytes[i]));
  w->findChild<QLineEdit*>("patternLength")->setText(QStringLiteral("4"));
  w->findChild<QPushButton*>("search")->click();
  auto* list = w->findChild<QComboBox*>("results");
  ASSERT_EQ(list->count(), 2);
  emit list->activated(1);
  const binary::DumpPaging paging = bin_->Screen().Paging();
  EXPECT_EQ(bin_->CurrentPage(), paging.PageOfPosition(15001));
  EXPECT_GT(bin_->CurrentPage(), 0);
  EXPECT_EQ(bin_->Screen().hitFirst, 15000);
  ActivateBinary();
  Picture("sequence-jump.png");
  w->close();
}

TEST_F(ScreenWiring, SequenceSearchStopsAtTheLimit) {
  Load(QByteArray(300, 'A'));
  bin_->Run(ScreenAction::SequenceSearch);
  tools::SequenceSearchWindow* w = bin_->SequenceSearch();
  ASSERT_NE(w, nullptr);
  ScopedMessageBoxRecorder boxes;
  w->findChild<QLineEdit*>("patternByte0")->setText(QStringLiteral("41"));
  w->findChild<QPushButton*>("search")->click();
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("該当数が想定数(200) に達しましたので途中で打ち切りました"));
  EXPECT_EQ(w->findChild<QComboBox*>("results")->count(), 200);
  EXPECT_EQ(BinMarks()[199], 0x02);
  EXPECT_EQ(BinMarks()[200], 0);
}

TEST_F(ScreenWiring, MaintenanceEditThenSaveAsDiffersExactlyInTheEditedBytes) {
  QByteArray original(4096, '\0');
  for (int i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 7);
  const QString path = Load(original);
  bin_->Run(ScreenAction::ByteEditor);
  QPointer<tools::ByteEditorWindow> w = bin_->ByteEditor();
  ASSERT_FALSE(w.isNull());
  bin_->Run(ScreenAction::ByteEditor);
  EXPECT_EQ(bin_->findChildren<tools::ByteEditorWindow*>().size(), 1);

  w->findChild<QLineEdit*>("address")->setText(QStringLiteral("100"));
  w->EnterAddress();
  w->findChild<QLineEdit*>("newByte0")->setText(QStringLiteral("AA"));
  w->findChild<QLineEdit*>("newByte3")->setText(QStringLiteral("bb"));
  w->findChild<QPushButton*>("write")->click();

  ScopedMessageBoxRecorder boxes(Answer::Yes);  // create the copy
  const QString copy = dir_.filePath("copy.dat");
  {
    tools::ScopedSaveFileAnswer answer(copy);
    EXPECT_TRUE(bin_->Run(ScreenAction::SaveAs));
    ASSERT_EQ(answer.Requests().size(), 1u);
    EXPECT_EQ(answer.Requests()[0].initialName, QStringLiteral("data.bin"));
    EXPECT_EQ(answer.Requests()[0].defaultSuffix, QStringLiteral("dat"));
    EXPECT_EQ(answer.Requests()[0].filters.size(), 6);
  }
  QByteArray expected = original;
  expected[0x100] = static_cast<char>(0xAA);
  expected[0x103] = static_cast<char>(0xBB);
  EXPECT_EQ(ReadFile(copy), expected);
  EXPECT_EQ(ReadFile(path), original);
  ASSERT_EQ(boxes.Calls().size(), 2u);
  EXPECT_EQ(boxes.Calls()[1].text, QStringLiteral("ファイル %1 に書込みました").arg(copy));

  // Overwrite still aims at the loaded file; No leaves it alone, Yes writes it.
  EXPECT_TRUE(bin_->CanRun(ScreenAction::Save));
  boxes.SetAnswer(Answer::No);
  bin_->Run(ScreenAction::Save);
  ASSERT_EQ(boxes.Calls().size(), 3u);
  EXPECT_EQ(boxes.Calls()[2].text, QStringLiteral("ファイル\n%1\nを上書きしていいですか？").arg(path));
  EXPECT_EQ(boxes.Calls()[2].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(ReadFile(path), original);
  boxes.SetAnswer(Answer::Yes);
  bin_->Run(ScreenAction::Save);
  EXPECT_EQ(ReadFile(path), expected);

  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(bin_->ByteEditor(), nullptr);
}

TEST_F(ScreenWiring, CtrlSReachesTheBinaryScreenAlsoFromAToolWindow) {
  const QString path = Load("xyz");
  ActivateBinary();
  frame_->show();
  bin_->Run(ScreenAction::ByteEditor);
  tools::ByteEditorWindow* w = bin_->ByteEditor();
  ASSERT_NE(w, nullptr);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  frame_->UpdateCommandUi();
  ScopedMessageBoxRecorder boxes(Answer::No);
  QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("ファイル\n%1\nを上書きしていいですか？").arg(path));
}

TEST_F(ScreenWiring, PositionCalculatorIsSingleAndJumpsRefuseBeyondTheData) {
  Load(QByteArray(100, 'x'));
  bin_->Run(ScreenAction::PositionCalculator);
  QPointer<tools::PositionCalculatorWindow> w = bin_->PositionCalculator();
  ASSERT_FALSE(w.isNull());
  bin_->Run(ScreenAction::PositionCalculator);
  EXPECT_EQ(bin_->findChildren<tools::PositionCalculatorWindow*>().size(), 1);

  ScopedMessageBoxRecorder boxes;
  w->findChild<QLineEdit*>("hexPosition")->setText(QStringLiteral("FFFFFFFF"));
  w->findChild<QPushButton*>("jumpHex")->click();
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_TRUE(boxes.Calls()[0].text.startsWith(QStringLiteral("指定位置=4294967295 (ffffffffH)")))
      << boxes.Calls()[0].text.toStdString();
  w->findChild<QLineEdit*>("decimalPosition")->setText(QStringLiteral("1"));
  w->findChild<QPushButton*>("jumpDecimal")->click();
  EXPECT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(bin_->CurrentPage(), 0);

  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(bin_->PositionCalculator(), nullptr);
}

// The tools open beside the page, not over it or each other; writing bytes turns to them and
// frames them, and the calculator's page jump frames the byte as F3 does.
TEST_F(ScreenWiring, ToolWindowsLeaveTheDataInViewAndFrameWhatTheyReach) {
  QByteArray bytes(8192, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  Load(bytes);
  ActivateBinary();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  frame_->setGeometry(screen.left(), screen.top() + 30, screen.width() / 2, screen.height() / 3);
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  const QRect pane(bin_->mapToGlobal(QPoint(0, 0)), bin_->size());
  bin_->Run(ScreenAction::ByteEditor);
  bin_->Run(ScreenAction::PositionCalculator);
  QWidget* editor = bin_->ByteEditor();
  QWidget* calculator = bin_->PositionCalculator();
  ASSERT_TRUE(editor && calculator);
  EXPECT_FALSE(editor->frameGeometry().intersects(calculator->frameGeometry()));
  for (QWidget* tool : {editor, calculator}) {
    EXPECT_FALSE(tool->frameGeometry().intersects(pane)) << tool->frameGeometry().x() << "," << tool->frameGeometry().y();
    EXPECT_TRUE(screen.contains(tool->frameGeometry()));
  }

  // Writing at 0x1800 (a later page) turns to it and frames the bytes written.
  const qint64 perPage = binary::DumpPaging(bytes.size(), state_.live.binary).BytesPerPage();
  ASSERT_LT(perPage, 0x1800);
  auto* w = bin_->ByteEditor();
  w->findChild<QLineEdit*>("address")->setText(QStringLiteral("1800"));
  w->EnterAddress();
  w->findChild<QLineEdit*>("newByte1")->setText(QStringLiteral("AA"));
  w->findChild<QLineEdit*>("newByte2")->setText(QStringLiteral("BB"));
  w->findChild<QPushButton*>("write")->click();
  EXPECT_EQ(bin_->CurrentPage(), 0x1800 / perPage);
  EXPECT_EQ(bin_->Screen().hitFirst, 0x1801);
  EXPECT_EQ(bin_->Screen().hitEnd, 0x1803);

  // The calculator's jump frames the byte at the position, counted from 1.
  auto* c = bin_->PositionCalculator();
  bin_->Run(ScreenAction::FirstPage);
  c->findChild<QLineEdit*>("decimalPosition")->setText(QStringLiteral("5000"));
  c->findChild<QPushButton*>("jumpDecimal")->click();
  EXPECT_EQ(bin_->CurrentPage(), 4999 / perPage);
  EXPECT_EQ(bin_->Screen().hitFirst, 4999);
  EXPECT_EQ(bin_->Screen().hitEnd, 5000);
  Picture("tool-windows.png");
}

// The first sheet on screen, found as the block of pixels that are not the window's grey
// background, from its first row down to the first row of nothing but background.
QRect FirstSheet(const QImage& image) {
  const QRgb background = qRgb(128, 128, 128);
  int top = -1, bottom = -1, left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == background) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) {
      if (top >= 0) break;
      continue;
    }
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Each screen shows its sheet in the proportions of the paper it prints on.
TEST_F(ScreenWiring, TheSheetOnScreenHasThePapersShape) {
  Load(QByteArray("text\r\n").repeated(200), "a.txt");
  QPrinter& printer = *state_.printers.Printer();
  const struct {
    QPageSize::PageSizeId size;
    const char* name;
  } papers[] = {{QPageSize::A4, "A4"}, {QPageSize::A3, "A3"}, {QPageSize::B5, "B5"}, {QPageSize::Letter, "Letter"}};
  // Views of their own: the framed ones are as small as their hidden frame.
  ascii::AsciiView ascii(state_.workspace);
  binary::BinaryView binary(state_.workspace);
  for (pages::PagedView* view : {static_cast<pages::PagedView*>(&ascii), static_cast<pages::PagedView*>(&binary)}) {
    view->resize(2400, 2400);
    for (const auto& paper : papers) {
      for (const settings::Orientation o : {settings::Orientation::Portrait, settings::Orientation::Landscape}) {
        printer.setPageSize(QPageSize(paper.size));
        state_.live.AscOrientation = o;
        state_.live.BinOrientation = o;
        view->Rebuild();
        view->grab();  // a hidden view lays out its viewport when first drawn
        const QRect sheet = FirstSheet(view->viewport()->grab().toImage());
        const QSizeF mm = QPageSize(paper.size).size(QPageSize::Millimeter);
        const double want = o == settings::Orientation::Portrait ? mm.width() / mm.height() : mm.height() / mm.width();
        const double got = static_cast<double>(sheet.width()) / sheet.height();
        EXPECT_NEAR(got / want, 1.0, 0.005) << paper.name << (o == settings::Orientation::Portrait ? " portrait " : " landscape ")
                                            << static_cast<int>(view->Kind()) << ": " << sheet.width() << " x " << sheet.height();
      }
    }
  }
  printer.setPageSize(QPageSize(QPageSize::A4));
}

// The keys a user tries first, on each screen: Ctrl+Page Down/Up turn the sheet, Page
// Down/Up and the wheel keep moving by lines; Ctrl+P prints the screen shown in colour.
TEST_F(ScreenWiring, SheetKeysTurnSheetsAndPrintKeysPrintTheActiveScreen) {
  Load(QByteArray("text line\r\n").repeated(3000), "a.txt");
  frame_->show();
  for (pages::PagedView* view : {static_cast<pages::PagedView*>(asc_), static_cast<pages::PagedView*>(bin_)}) {
    SCOPED_TRACE(view == asc_ ? "ascii" : "binary");
    frame_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    view->setFocus();
    frame_->UpdateCommandUi();
    ASSERT_GT(view->PageCount(), 3);
    view->Run(ScreenAction::FirstPage);
    const int stride = view->PageStride();
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int page, vPos;  // after the key
    } steps[] = {{Qt::Key_PageDown, Qt::ControlModifier, 1, stride},
                 {Qt::Key_PageDown, Qt::ControlModifier, 2, 2 * stride},
                 {Qt::Key_PageUp, Qt::ControlModifier, 1, stride},
                 {Qt::Key_PageDown, Qt::NoModifier, 1, stride + 10},
                 {Qt::Key_PageUp, Qt::NoModifier, 1, stride},
                 {Qt::Key_PageUp, Qt::ControlModifier, 0, 0}};
    for (const auto& step : steps) {
      QTest::keyClick(view, step.key, step.modifiers);
      EXPECT_EQ(view->CurrentPage(), step.page) << step.key << " " << step.modifiers;
      EXPECT_EQ(view->VScrollPos(), step.vPos) << step.key << " " << step.modifiers;
    }
    QWheelEvent down(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    EXPECT_EQ(view->VScrollPos(), 1);  // one line per notch, as before

    QString caption;
    // The offscreen platform matches no key with Shift and Ctrl to a shortcut; under X it runs.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
      WithModal<QDialog>([view] { QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier); },
                         [&caption](QDialog& d) { caption = d.windowTitle(); });
      EXPECT_EQ(caption, QStringLiteral("印刷頁指定、モノクロ印刷"));
    }
    WithModal<QDialog>([view] { QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier); },
                       [&caption](QDialog& d) { caption = d.windowTitle(); });
    EXPECT_EQ(caption, QStringLiteral("印刷頁指定、カラー印刷"));
  }
}

// The keys are shown where the commands are; tool tips name the command without its
// mnemonic.
TEST_F(ScreenWiring, MenusShowTheKeysAndToolTipsHaveNoMnemonics) {
  EXPECT_EQ(frame_->Action(Command::PrintColour)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_EQ(frame_->Action(Command::NextPage)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  EXPECT_EQ(frame_->Action(Command::PrevPage)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  const struct {
    Command id;
    const char* tip;
  } tips[] = {{Command::NextPage, "次頁 (Ctrl+PgDown)"},
              {Command::PrintColour, "カラー印刷 (Ctrl+P)"},
              {Command::PrinterSetup, "ﾌﾟﾘﾝﾀの設定"},
              {Command::ScaleHalf, "スケール 1/2"},
              {Command::Next10, "10頁後"}};
  for (const auto& t : tips) EXPECT_EQ(frame_->Action(t.id)->toolTip(), QString::fromUtf8(t.tip));
  // Each screen's search menu shows its search key and the keys that walk its hits.
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ascii" : "binary");
    if (ascii) frame_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(asc_->parentWidget()));
    else ActivateBinary();
    QMenu* menu = nullptr;
    for (QAction* item : frame_->menuBar()->actions())
      if (item->text().startsWith(QStringLiteral("サーチ"))) menu = item->menu();
    ASSERT_NE(menu, nullptr);
    QStringList shown;
    for (QAction* item : menu->actions())
      if (!item->shortcut().isEmpty()) shown << item->text() + QLatin1Char('\t') + item->shortcut().toString();
    EXPECT_EQ(shown, (QStringList{ascii ? QStringLiteral("文字列サーチ (&M)\tCtrl+F") : QStringLiteral("バイトデータサーチ (&B)\tCtrl+F"),
                                  QStringLiteral("次の該当箇所 (&N)\tF3"), QStringLiteral("前の該当箇所 (&P)\tShift+F3")}));
  }
  EXPECT_EQ(frame_->Action(Command::StringSearch)->toolTip(), QStringLiteral("文字列サーチ (Ctrl+F)"));
  for (QAction* a : frame_->findChildren<QAction*>()) {
    if (a->text().isEmpty()) continue;
    EXPECT_FALSE(a->toolTip().contains(QLatin1Char('&'))) << a->toolTip().toStdString();
  }
}

// The ASCII screen's encoding menu: radio items, 自動判定 checked at first; an item reads
// the document in its encoding and takes the check, the Shift-JIS tool-bar button moves it
// to Shift-JIS.
TEST_F(ScreenWiring, TheEncodingMenuIsRadioItemsThatFollowTheScreen) {
  Load(QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC\n"), "euc.txt");  // 日本語 in EUC-JP
  frame_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(asc_->parentWidget()));
  QMenu* menu = nullptr;
  for (QAction* item : frame_->menuBar()->actions())
    if (item->text().startsWith(QStringLiteral("文字コード"))) menu = item->menu();
  ASSERT_NE(menu, nullptr);
  const auto checked = [menu] {
    emit menu->aboutToShow();
    QStringList on;
    for (QAction* item : menu->actions())
      if (item->isChecked()) on << item->text();
    return on;
  };
  QStringList items;
  for (QAction* item : menu->actions())
    if (!item->isSeparator()) items << item->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("自動判定"), QStringLiteral("Shift-JIS"), QStringLiteral("EUC-JP"),
                                QStringLiteral("JIS (ISO-2022-JP)"), QStringLiteral("UTF-8"), QStringLiteral("UTF-16LE"),
                                QStringLiteral("UTF-16BE")}));
  EXPECT_EQ(checked(), QStringList{QStringLiteral("自動判定")});
  EXPECT_TRUE(asc_->TitleText().endsWith(QStringLiteral("◆EUC-JP変換適用")));
  frame_->Action(Command::EncodingUtf16Le)->trigger();
  EXPECT_EQ(checked(), QStringList{QStringLiteral("UTF-16LE")});
  EXPECT_TRUE(asc_->TitleText().endsWith(QStringLiteral("◆UTF-16LE変換適用")));
  frame_->Action(Command::Utf8Off)->trigger();
  EXPECT_EQ(checked(), QStringList{QStringLiteral("Shift-JIS")});
  frame_->Action(Command::EncodingAuto)->trigger();
  EXPECT_EQ(checked(), QStringList{QStringLiteral("自動判定")});
  if (const char* dir = std::getenv("TYLD_TEST_GRAB_DIR")) {
    // The window with the menu open over it, as a user sees it.
    frame_->resize(1000, 640);
    frame_->show();
    QTest::qWait(1000);
    // Showing the frame made the menus again.
    for (QAction* item : frame_->menuBar()->actions())
      if (item->text().startsWith(QStringLiteral("文字コード"))) menu = item->menu();
    const QRect bar = frame_->menuBar()->actionGeometry(menu->menuAction());
    const QPoint at = frame_->menuBar()->mapTo(frame_.get(), bar.bottomLeft());
    menu->popup(frame_->mapToGlobal(at));
    QTest::qWait(200);
    QPixmap shot = frame_->grab();
    QPainter painter(&shot);
    painter.drawPixmap(at, menu->grab());
    painter.end();
    shot.save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("encoding-menu.png")));
    menu->hide();
  }
}

// Fit to width and fit to page: the paper fills the pane as far as whole font sizes allow and
// never runs over it, follows the pane's size, and each screen keeps its choice for the next
// start; a scale chosen by hand ends it.
TEST_F(ScreenWiring, ZoomFitFillsThePaneAndIsRememberedPerScreen) {
  Load(QByteArray("text\r\n").repeated(200), "a.txt");
  const std::string ini = settings::SideOptionsPath(state_.paths.SettingsPath);
  const QSize sizes[] = {{700, 900}, {1100, 600}};
  for (const bool ascii : {true, false}) {
    for (const auto& [action, fit, word] :
         {std::tuple(ScreenAction::ScaleFitWidth, settings::ZoomFit::Width, "幅合わせ"),
          std::tuple(ScreenAction::ScaleFitPage, settings::ZoomFit::Page, "頁合わせ")}) {
      std::unique_ptr<pages::PagedView> view;
      if (ascii) view = std::make_unique<ascii::AsciiView>(state_.workspace);
      else view = std::make_unique<binary::BinaryView>(state_.workspace);
      SCOPED_TRACE(std::string(ascii ? "ascii " : "binary ") + word);
      for (const QSize& size : sizes) {
        view->resize(size);
        view->Run(action);
        view->grab();  // a hidden view lays out its viewport when first drawn
        const QSize pane = view->viewport()->size();
        const QRect sheet = FirstSheet(view->viewport()->grab().toImage());
        EXPECT_LT(sheet.right(), pane.width()) << size.width();
        if (fit == settings::ZoomFit::Page) {
          EXPECT_LT(sheet.bottom(), pane.height()) << size.width();
        }
        const double filled = fit == settings::ZoomFit::Width
                                  ? static_cast<double>(sheet.width()) / pane.width()
                                  : std::max(static_cast<double>(sheet.width()) / pane.width(),
                                             static_cast<double>(sheet.height()) / pane.height());
        EXPECT_GT(filled, 0.6) << size.width() << ": " << sheet.width() << " x " << sheet.height();
        EXPECT_TRUE(view->TitleText().contains(QString::fromUtf8(word))) << view->TitleText().toStdString();
      }
      EXPECT_EQ(settings::ReadZoomFit(ini, ascii), fit);
      EXPECT_EQ(settings::ReadZoomFit(ini, !ascii), settings::ZoomFit::None);
      // The next start reads the choice (as the application does) and shows the sheet fitted.
      (ascii ? state_.live.AscZoomFit : state_.live.BinZoomFit) = settings::ReadZoomFit(ini, ascii);
      std::unique_ptr<pages::PagedView> next;
      if (ascii) next = std::make_unique<ascii::AsciiView>(state_.workspace);
      else next = std::make_unique<binary::BinaryView>(state_.workspace);
      next->resize(sizes[0]);
      next->grab();
      EXPECT_LT(FirstSheet(next->viewport()->grab().toImage()).right(), next->viewport()->width());
      EXPECT_TRUE(next->TitleText().contains(QString::fromUtf8(word)));
      const double fitted = ascii ? state_.live.asciiFont.scale : state_.live.binaryFont.scale;
      view->Run(ScreenAction::ScaleOriginal);
      EXPECT_EQ(settings::ReadZoomFit(ini, ascii), settings::ZoomFit::None);
      EXPECT_EQ(ascii ? state_.live.asciiFont.scale : state_.live.binaryFont.scale, 1.0);
      EXPECT_NE(fitted, 1.0);
    }
  }
}

}  // namespace
}  // namespace tyld::app
