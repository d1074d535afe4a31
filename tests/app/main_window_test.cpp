// The main frame's commands, driven offscreen with stand-in screens.
#include "app/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <tuple>
#include <functional>
#include <optional>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "document/document_buffer.h"
#include "document/startup_state.h"
#include "app/window_metrics.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "settings/exclusive_file.h"
#include "settings/settings_file.h"
#include "../support/test_workspace.h"

namespace tyld::app {
namespace {

using platform::Answer;
using pages::ScreenKind;

std::string DocText(const document::DocumentBuffer& doc) {
  const std::vector<std::uint8_t> bytes = doc.ReadRange(0, doc.Length());
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A screen that records the calls it receives and the document's loads.
enum class Heard { Loaded, Repaint, Rebuild };
class FakeScreen : public QWidget, public pages::ScreenCommands {
 public:
  FakeScreen(QWidget* parent, document::DocumentBuffer& document) : QWidget(parent) {
    connect(&document, &document::DocumentBuffer::Loaded, this, [this] { heard.push_back(Heard::Loaded); });
  }
  // With `runs`, the screen takes every action and records it.
  bool Run(pages::ScreenAction action) override {
    if (runs) ran.push_back(action);
    return runs;
  }
  [[nodiscard]] bool CanRun(pages::ScreenAction) const override { return runs; }
  void Repaint() override { heard.push_back(Heard::Repaint); }
  void Rebuild() override { heard.push_back(Heard::Rebuild); }
  QWidget& Widget() override { return *this; }
  [[nodiscard]] bool ShowsDataAsText() const override { return text; }
  std::vector<Heard> heard;
  bool runs = false;
  bool text = false;  // as the ASCII screen says after building text
  std::vector<pages::ScreenAction> ran;
};

class MainFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    state_.paths = {dir_.filePath("YDsettei.bin").toStdString(), dir_.path().toStdString()};
    ASSERT_EQ(settings::InitialiseSettings(state_.paths.SettingsPath, state_.record, state_.live), settings::FileAccess::Done);
    frame_ = std::make_unique<MainWindow>(state_.workspace);
    frame_->CreateScreens(
        [this](QWidget* p) { return bin_ = new FakeScreen(p, state_.document); },
        [this](QWidget* p) { return asc_ = new FakeScreen(p, state_.document); });
  }
  void TearDown() override { frame_.reset(); }

  QTemporaryDir dir_;
  testing_support::TestWorkspace state_;
  std::unique_ptr<MainWindow> frame_;
  FakeScreen* bin_ = nullptr;
  FakeScreen* asc_ = nullptr;
};

TEST_F(MainFrameTest, PasteReplacesThenAppendsExactBytes) {
  platform::ScopedMessageBoxRecorder boxes(Answer::Yes);
  QApplication::clipboard()->setText(QStringLiteral("abc"));
  frame_->Run(Command::Paste);
  EXPECT_TRUE(boxes.Calls().empty());  // nothing loaded: replaced without asking
  EXPECT_EQ(DocText(state_.document), "abc\r\n");
  EXPECT_TRUE(frame_->windowTitle().contains(QStringLiteral("読込DF[ﾍﾟｰｽﾄﾃﾞｰﾀ]")));
  EXPECT_EQ(asc_->heard.back(), Heard::Loaded);
  EXPECT_EQ(bin_->heard.back(), Heard::Loaded);

  asc_->text = true;  // the ASCII screen took it as text
  frame_->Run(Command::Paste);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("もとのデータに追加しますか？"));
  EXPECT_EQ(DocText(state_.document),
            "abc\r\n\r\n\r\nabc\r\n");
}

TEST_F(MainFrameTest, PasteConvertsToShiftJisAndRefusesEmptyClipboard) {
  platform::ScopedMessageBoxRecorder boxes;
  QApplication::clipboard()->setText(QStringLiteral("日本"));
  frame_->Run(Command::Paste);
  EXPECT_EQ(DocText(state_.document),
            "\x93\xfa\x96\x7b\r\n");
  QApplication::clipboard()->clear();
  frame_->Run(Command::Paste);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("クリップボードにテキスト形式のデータがありません。"));
  EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("貼り付けできません。"));
}

TEST_F(MainFrameTest, PropertiesBeforeAndAfterALoad) {
  platform::ScopedMessageBoxRecorder boxes;
  frame_->Run(Command::Properties);
  const QString path = dir_.filePath("data.txt");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("hello");
  f.close();
  ASSERT_TRUE(frame_->LoadFile(path));
  frame_->Run(Command::Properties);
  ASSERT_EQ(boxes.Calls().size(), 2u);
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("まだファイルが読み出されていません"));
  EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("確認"));
  EXPECT_EQ(boxes.Calls()[1].text, QStringLiteral("Path=%1\nDFname=data.txt\nDFExt=.txt\nLength=5 bytes").arg(path));
  EXPECT_EQ(boxes.Calls()[1].caption, QStringLiteral("プロパティ"));
}

TEST_F(MainFrameTest, SettingsResetAsksThenRebuildsBothScreens) {
  platform::ScopedMessageBoxRecorder boxes(Answer::Cancel);
  state_.live.ascii.AscMarginTop = 33;
  frame_->Run(Command::SettingsReset);
  EXPECT_EQ(state_.live.ascii.AscMarginTop, 33);  // cancelled
  boxes.SetAnswer(Answer::Ok);
  asc_->heard.clear();
  bin_->heard.clear();
  frame_->Run(Command::SettingsReset);
  EXPECT_EQ(state_.live.ascii.AscMarginTop, 10);
  ASSERT_EQ(boxes.Calls().size(), 3u);
  EXPECT_EQ(boxes.Calls()[1].text, QStringLiteral("設定条件を初期化していいですか？"));
  EXPECT_EQ(boxes.Calls()[2].text, QStringLiteral("設定条件を初期化しました"));
  EXPECT_EQ(asc_->heard, std::vector<Heard>{Heard::Rebuild});
  EXPECT_EQ(bin_->heard, std::vector<Heard>{Heard::Rebuild});
}

// The set-up dialog gives the screen's orientation, the paper and the printer; the other
// screen keeps its orientation and lays out anew only when the paper or printer changed.
TEST_F(MainFrameTest, PrinterSetupSetsThisScreensOrientationAndThePaper) {
  platform::ScopedMessageBoxRecorder boxes;
  state_.live.AscOrientation = settings::Orientation::Portrait;
  state_.live.BinOrientation = settings::Orientation::Portrait;
  ASSERT_TRUE(state_.printers.IsPdf());
  auto rebuilds = [](const FakeScreen* screen) { return std::count(screen->heard.begin(), screen->heard.end(), Heard::Rebuild); };
  PrinterSetupValues shown;
  frame_->SetPrinterDialog([&](PrinterSetupValues& v) {
    shown = v;
    v.orientation = settings::Orientation::Landscape;
    return true;
  });
  frame_->PrinterSetup(ScreenKind::Binary);
  EXPECT_TRUE(shown.printer.isEmpty());
  EXPECT_EQ(shown.paper.id(), QPageSize::A4);
  EXPECT_EQ(shown.orientation, settings::Orientation::Portrait);
  EXPECT_EQ(state_.live.BinOrientation, settings::Orientation::Landscape);
  EXPECT_EQ(state_.live.AscOrientation, settings::Orientation::Portrait);
  EXPECT_EQ(rebuilds(bin_), 1);
  EXPECT_EQ(rebuilds(asc_), 0);

  frame_->SetPrinterDialog([&](PrinterSetupValues& v) {
    shown = v;
    v.paper = QPageSize(QPageSize::JisB5);
    return true;
  });
  frame_->PrinterSetup(ScreenKind::Ascii);
  EXPECT_EQ(shown.orientation, settings::Orientation::Portrait);
  EXPECT_EQ(state_.printers.Paper().id(), QPageSize::JisB5);
  EXPECT_TRUE(state_.printers.IsPdf());
  EXPECT_EQ(rebuilds(asc_), 1);
  EXPECT_EQ(rebuilds(bin_), 2);  // the paper is both screens'

  // Cancel changes nothing.
  bin_->heard.clear();
  asc_->heard.clear();
  frame_->SetPrinterDialog([](PrinterSetupValues& v) {
    v.orientation = settings::Orientation::Landscape;
    v.paper = QPageSize(QPageSize::A3);
    return false;
  });
  frame_->PrinterSetup(ScreenKind::Ascii);
  EXPECT_EQ(state_.live.AscOrientation, settings::Orientation::Portrait);
  EXPECT_EQ(state_.printers.Paper().id(), QPageSize::JisB5);
  EXPECT_EQ(rebuilds(asc_) + rebuilds(bin_), 0);

  // A printer that is not there is refused and changes nothing.
  frame_->SetPrinterDialog([](PrinterSetupValues& v) {
    v.printer = QStringLiteral("no-such-printer");
    v.orientation = settings::Orientation::Landscape;
    return true;
  });
  frame_->PrinterSetup(ScreenKind::Ascii);
  EXPECT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(state_.live.AscOrientation, settings::Orientation::Portrait);
  EXPECT_TRUE(state_.printers.IsPdf());
}

// The dialog itself: the values it was given, the paper list of the chosen printer (keeping
// the paper when the printer has it), only printer, paper and orientation, Japanese buttons.
TEST(PrinterSetupDialogTest, ShowsAndGivesBackItsValues) {
  const QList<QPageSize> office = {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)};
  const QList<QPageSize> plotter = {QPageSize(QPageSize::A3), QPageSize(QPageSize::A4), QPageSize(QPageSize::JisB4)};
  auto paperOf = [&](const QString& printer) {
    return printer == QStringLiteral("Office") ? office : printer == QStringLiteral("Plotter") ? plotter
                                                                                              : platform::PaperSizesOf({});
  };
  PrinterSetupDialog dialog(QStringLiteral("アスキー画面"),
                            {QStringLiteral("Office"), QPageSize(QPageSize::Letter), settings::Orientation::Landscape},
                            {QStringLiteral("Office"), QStringLiteral("Plotter")}, paperOf);
  auto* printer = dialog.findChild<QComboBox*>(QStringLiteral("printer"));
  auto* paper = dialog.findChild<QComboBox*>(QStringLiteral("paper"));
  ASSERT_TRUE(printer && paper);
  EXPECT_EQ(printer->count(), 3);
  EXPECT_EQ(printer->itemText(0), QString::fromUtf8(kPdfPrinterEntry));
  EXPECT_EQ(printer->currentText(), QStringLiteral("Office"));
  EXPECT_EQ(paper->count(), 2);
  EXPECT_EQ(dialog.Values().paper.id(), QPageSize::Letter);
  EXPECT_EQ(dialog.Values().orientation, settings::Orientation::Landscape);
  EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("アスキー画面")));
  if (const char* dir = std::getenv("TYLD_TEST_GRAB_DIR"))
    dialog.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("printer-setup.png")));
  QStringList buttons;
  for (auto* b : dialog.findChildren<QPushButton*>()) buttons << b->text();
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}));
  // Nothing the program would ignore: no page range, copies or order.
  EXPECT_TRUE(dialog.findChildren<QSpinBox*>().isEmpty());
  EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), 0);

  printer->setCurrentIndex(2);  // the plotter has no Letter: its A4
  EXPECT_EQ(paper->count(), 3);
  EXPECT_EQ(dialog.Values().paper.id(), QPageSize::A4);
  paper->setCurrentIndex(2);
  dialog.findChild<QRadioButton*>(QStringLiteral("portrait"))->setChecked(true);
  printer->setCurrentIndex(0);  // the PDF printer keeps JIS B4
  const PrinterSetupValues v = dialog.Values();
  EXPECT_TRUE(v.printer.isEmpty());
  EXPECT_EQ(v.paper.id(), QPageSize::JisB4);
  EXPECT_EQ(v.orientation, settings::Orientation::Portrait);
}

TEST_F(MainFrameTest, OpenRemembersThePathAndTheFileKind) {
  const QString path = dir_.filePath("model.zpd");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("data\r\n");
  f.close();
  QString offered;
  frame_->SetOpenDialog([&](const QString&, const QString& filters, const QString& initial) {
    offered = filters;
    EXPECT_TRUE(initial.isEmpty());
    return path;
  });
  state_.startup.ProgramType = 4;
  frame_->Run(Command::OpenPrintFile);
  EXPECT_TRUE(offered.startsWith(QStringLiteral("解析DF-D (*.zpd)")));
  EXPECT_EQ(state_.startup.ColourTagMode, 1);
  EXPECT_EQ(state_.document.Name(), "model.zpd");
  EXPECT_EQ(settings::LastOpenPathUtf8(state_.record), path.toStdString());
  EXPECT_EQ(frame_->Recent().Entries().first(), path);

  // The next dialog starts at the remembered file; a general open clears the colour tags.
  frame_->SetOpenDialog([&](const QString&, const QString& filters, const QString& initial) {
    EXPECT_TRUE(filters.startsWith(QStringLiteral("All files")));
    EXPECT_EQ(initial, path);
    return QString();  // cancelled
  });
  frame_->Run(Command::OpenGeneral);
  EXPECT_EQ(state_.startup.ColourTagMode, 1);  // a cancelled open changes nothing
}

TEST_F(MainFrameTest, ADropLoadsExactlyOneFile) {
  const QString a = dir_.filePath("a.txt");
  const QString b = dir_.filePath("b.txt");
  for (const QString& p : {a, b}) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  auto drop = [this](const QList<QUrl>& urls) { frame_->LoadDropped(urls); };
  drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
  EXPECT_EQ(state_.document.Length(), 0);  // two files: ignored
  drop({QUrl::fromLocalFile(b)});
  EXPECT_EQ(state_.document.Name(), "b.txt");
  EXPECT_EQ(frame_->Recent().Entries().first(), b);
}

// A file that cannot be opened, by each way of opening: the document shown stays, the
// message says why, and the recent list drops it.
TEST_F(MainFrameTest, AFileThatCannotBeOpenedLeavesTheDocumentAndLeavesTheRecentList) {
  const QString kept = dir_.filePath("kept.txt");
  const QString gone = dir_.filePath("gone.txt");
  for (const QString& p : {kept, gone}) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text\r\n");
  }
  const struct {
    const char* how;
    std::function<void()> open;
    QString path;
    const char* why;
  } ways[] = {
      {"recent", [this] { frame_->OpenRecent(1); }, gone, "ファイルがありません。"},
      {"dialog", [this] { frame_->Run(Command::OpenGeneral); }, gone, "ファイルがありません。"},
      {"drop", [this, gone] { frame_->LoadDropped({QUrl::fromLocalFile(gone)}); }, gone, "ファイルがありません。"},
      {"folder", [this] { frame_->Run(Command::OpenGeneral); }, dir_.path(), "フォルダです。"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    {
      QFile f(gone);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    frame_->LoadDropped({QUrl::fromLocalFile(gone)});
    frame_->LoadDropped({QUrl::fromLocalFile(kept)});  // the recent list: kept, gone
    ASSERT_EQ(frame_->Recent().Entries().mid(0, 2), QStringList({kept, gone}));
    QFile::remove(gone);
    const QString title = frame_->windowTitle();
    frame_->SetOpenDialog([&way](const QString&, const QString&, const QString&) { return way.path; });
    platform::ScopedMessageBoxRecorder boxes;
    way.open();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              QStringLiteral("ファイル\n%1\nを開けません。%2").arg(way.path, QString::fromUtf8(way.why)));
    EXPECT_EQ(state_.document.Name(), "kept.txt");
    EXPECT_EQ(state_.document.Length(), 6);
    EXPECT_EQ(frame_->windowTitle(), title);
    EXPECT_FALSE(frame_->Recent().Entries().contains(way.path));
    EXPECT_EQ(frame_->Recent().Entries().value(0), kept);
  }
}

TEST_F(MainFrameTest, DefaultWindowSizeWritesZeroSizeAndCloses) {
  platform::ScopedMessageBoxRecorder boxes(Answer::Ok);
  frame_->show();
  state_.record.WinWidth = 900;
  state_.record.WinHeight = 700;
  frame_->Run(Command::DefaultWindowSize);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("実行していいですか？"));
  EXPECT_FALSE(frame_->isVisible());
  settings::SettingsRecord onDisk{};
  settings::LiveSettings live;
  ASSERT_EQ(settings::ReadSettings(state_.paths.SettingsPath, onDisk, live), settings::FileAccess::Done);
  EXPECT_EQ(onDisk.WinWidth, 0);
  EXPECT_EQ(onDisk.WinHeight, 0);
}

// The close writes the settings only when the start could use the file, and says so when
// another instance holds it throughout the wait; either way the file stays byte for byte.
TEST_F(MainFrameTest, CloseLeavesAnUnusableOrBusySettingsFileAsItWas) {
  QFile file(dir_.filePath("YDsettei.bin"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy);
    platform::ScopedMessageBoxRecorder boxes;
    // Not busy: the start found the file unusable and said the settings are not saved.
    state_.paths.WriteAtClose = busy;
    state_.live.ascii.AscTabWidth = 2;
    settings::ExclusiveFile other;
    if (busy) {
      ASSERT_EQ(other.Open(state_.paths.SettingsPath), settings::ExclusiveFile::OpenResult::Opened);
    }
    frame_->show();
    frame_->close();
    other.Close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    ASSERT_EQ(boxes.Calls().size(), busy ? 1u : 0u);
    if (busy) {
      EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("設定は保存されませんでした。")));
    }
  }
}

// The saved placement is taken only when it fits the screen and is not tiny; stored values
// are used as read, so absurd ones must fall back to the default too.
TEST_F(MainFrameTest, SavedPlacementOnlyWhenItFits) {
  WindowMetrics& m = Metrics();
  const WindowMetrics keep = m;
  m.ScreenWidth = 1600;
  m.ScreenHeight = 1000;
  m.UiCharWidth = 8;
  m.UiCharHeight = 19;
  const QSize byDefault(1280, 1000);
  const struct {
    int screen, left, top, width, height;
    QSize want;
  } cases[] = {
      {1600, 100, 50, 1200, 800, QSize(1200, 800)},
      {0, 100, 50, 1200, 800, byDefault},           // never saved
      {1600, 500, 50, 1200, 800, byDefault},        // runs off the right edge
      {1600, 0, 0, 1600, 800, byDefault},           // as wide as the screen
      {1600, 0, 0, 70, 800, byDefault},             // narrower than ten characters
      {1600, 0, 0, 1200, 190, byDefault},           // lower than ten lines
      {1600, 0, 0, INT_MIN, 800, byDefault},        // corrupt: no overflow
      {1600, INT_MAX, INT_MAX, INT_MIN, INT_MIN, byDefault},
  };
  for (const auto& c : cases) {
    settings::SettingsRecord& r = state_.record;
    r.WinScreenWidth = c.screen;
    r.WinLeft = c.left;
    r.WinTop = c.top;
    r.WinWidth = c.width;
    r.WinHeight = c.height;
    frame_->PlaceMainWindow();
    EXPECT_EQ(frame_->size(), c.want) << c.left << "," << c.top << " " << c.width << "x" << c.height;
  }
  m = keep;
}

// Start, close, start again: the window comes back with the outer rectangle it was closed
// with (no growth by its frame), and a first start fits the available area, which may
// begin below a panel.
TEST_F(MainFrameTest, PlacementSurvivesRestartsAndAFirstWindowFits) {
  WindowMetrics& m = Metrics();
  const WindowMetrics keep = m;
  m.UiCharWidth = 8;
  m.UiCharHeight = 19;
  frame_.reset();
  const struct {
    const char* name;
    QPoint origin;  // where the available area starts
    QSize area;
    int screen, left, top, width, height;  // the stored placement; screen 0: never saved
  } cases[] = {
      {"first start", {0, 0}, {1600, 1000}, 0, 0, 0, 0, 0},
      {"first start below a panel", {0, 30}, {1600, 970}, 0, 0, 0, 0, 0},
      {"saved", {0, 0}, {1600, 1000}, 1600, 100, 50, 1200, 800},
      {"saved below a panel", {0, 30}, {1600, 970}, 1600, 100, 40, 1000, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.ScreenOrigin = c.origin;
    m.ScreenWidth = c.area.width();
    m.ScreenHeight = c.area.height();
    settings::SettingsRecord& r = state_.record;
    std::tie(r.WinScreenWidth, r.WinLeft, r.WinTop, r.WinWidth, r.WinHeight) =
        std::tuple(c.screen, c.left, c.top, c.width, c.height);
    std::optional<QRect> first;
    for (int start = 0; start < 3; ++start) {
      MainWindow w(state_.workspace);
      w.PlaceMainWindow();
      w.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
      QCoreApplication::processEvents();
      const QRect shown = w.frameGeometry();
      EXPECT_TRUE(QRect(c.origin, c.area).contains(shown)) << start;
      if (c.screen != 0) {
        EXPECT_EQ(shown, QRect(c.left, c.top, c.width, c.height)) << start;
      }
      if (!first) first = shown;
      EXPECT_EQ(shown, *first) << "start " << start;
      w.close();
      EXPECT_EQ(QRect(r.WinLeft, r.WinTop, r.WinWidth, r.WinHeight), shown);
      if (c.screen == 0) {
        // The default placement fills the area's height, which a saved one may not: it
        // stays the default at the next start.
        EXPECT_EQ(shown.height(), c.area.height());
      }
    }
  }
  m = keep;
}

QAction* MenuAction(QMainWindow& w, const QString& text) {
  for (QMenu* menu : w.menuBar()->findChildren<QMenu*>())
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
  return nullptr;
}

// The status-bar item is ticked while the bar shows; hiding either bar gives its room to the
// panes, which keep filling the area side by side.
TEST_F(MainFrameTest, BarsShownAndHiddenLeaveNoEmptyStrip) {
  frame_->resize(1000, 700);
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  QAction* status = MenuAction(*frame_, QStringLiteral("ｽﾃｰﾀｽ ﾊﾞｰ(&S)"));
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->isChecked());
  EXPECT_TRUE(frame_->statusBar()->isVisible());
  auto panesFill = [this] {
    QCoreApplication::processEvents();
    const QRect area = frame_->MdiArea()->viewport()->rect();
    const QList<QMdiSubWindow*> panes = frame_->MdiArea()->subWindowList();
    ASSERT_EQ(panes.size(), 2);
    for (QMdiSubWindow* pane : panes) {
      EXPECT_EQ(pane->geometry().top(), 0);
      EXPECT_EQ(pane->geometry().bottom(), area.bottom());
    }
  };
  panesFill();
  const int shownHeight = frame_->MdiArea()->height();
  status->trigger();
  EXPECT_FALSE(status->isChecked());
  EXPECT_FALSE(frame_->statusBar()->isVisible());
  QCoreApplication::processEvents();
  EXPECT_GT(frame_->MdiArea()->height(), shownHeight);
  panesFill();
  // The menus are built anew when the active pane changes; the item keeps the bar's state.
  frame_->MdiArea()->activateNextSubWindow();
  status = MenuAction(*frame_, QStringLiteral("ｽﾃｰﾀｽ ﾊﾞｰ(&S)"));
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(status->isChecked());
  status->trigger();
  EXPECT_TRUE(frame_->statusBar()->isVisible());
  panesFill();
  MenuAction(*frame_, QStringLiteral("ﾂｰﾙ ﾊﾞｰ(&T)"))->trigger();
  panesFill();
}

// Whatever is done to a pane, both stand side by side again: they offer no button or menu
// to minimise, maximise or close them, and one moved, resized, minimised or maximised by
// other means goes back to its half.
TEST_F(MainFrameTest, PanesAlwaysStandSideBySide) {
  frame_->resize(1000, 700);
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  const QList<QMdiSubWindow*> panes = frame_->MdiArea()->subWindowList();
  ASSERT_EQ(panes.size(), 2);
  auto tiled = [&] {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QRect area = frame_->MdiArea()->viewport()->rect();
    QMdiSubWindow* left = panes[0]->geometry().left() == 0 ? panes[0] : panes[1];
    QMdiSubWindow* right = left == panes[0] ? panes[1] : panes[0];
    constexpr Qt::WindowStates kOutOfPlace = Qt::WindowMinimized | Qt::WindowMaximized;
    return left->isVisible() && right->isVisible() && (left->windowState() & kOutOfPlace) == 0 &&
           (right->windowState() & kOutOfPlace) == 0 && !left->isShaded() && !right->isShaded() && left->geometry() == QRect(0, 0, area.width() / 2, area.height()) &&
           right->geometry() == QRect(area.width() / 2, 0, area.width() - area.width() / 2, area.height());
  };
  ASSERT_TRUE(tiled());
  for (QMdiSubWindow* pane : panes) {
    EXPECT_FALSE(pane->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                        Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_EQ(pane->systemMenu(), nullptr);
  }
  const std::pair<const char*, std::function<void(QMdiSubWindow*)>> doings[] = {
      {"minimised", [](QMdiSubWindow* p) { p->showMinimized(); }},
      {"maximised", [](QMdiSubWindow* p) { p->showMaximized(); }},
      {"shaded", [](QMdiSubWindow* p) { p->showShaded(); }},
      {"moved", [](QMdiSubWindow* p) { p->move(40, 30); }},
      {"resized", [](QMdiSubWindow* p) { p->resize(100, 80); }},
      {"closed", [](QMdiSubWindow* p) { p->close(); }},
      {"tiled by the area", [this](QMdiSubWindow*) { frame_->MdiArea()->tileSubWindows(); }},
  };
  for (const auto& [name, doing] : doings) {
    for (QMdiSubWindow* pane : panes) {
      doing(pane);
      EXPECT_TRUE(tiled()) << name;
    }
  }
}

// Tyld's own icon on the main window and on both panes, in the sizes the package installs.
TEST_F(MainFrameTest, WindowsCarryTheProgramsIcon) {
  const QIcon own = ProgramIcon();
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(own.availableSizes().size(), 7);
  const QImage want = own.pixmap(32, 32).toImage();
  EXPECT_EQ(frame_->windowIcon().pixmap(32, 32).toImage(), want);
  for (QMdiSubWindow* pane : frame_->MdiArea()->subWindowList())
    EXPECT_EQ(pane->windowIcon().pixmap(32, 32).toImage(), want);
}

TEST_F(MainFrameTest, ClosingAndDestroyingAShownFrameIsClean) {
  frame_->show();
  const QRect shown = frame_->frameGeometry();
  QList<QPointer<QWidget>> children;
  for (QWidget* w : frame_->findChildren<QWidget*>()) children.append(w);
  ASSERT_FALSE(children.isEmpty());
  frame_->close();
  EXPECT_FALSE(frame_->isVisible());
  // Closing keeps the placement for the next start.
  const settings::SettingsRecord& r = state_.record;
  EXPECT_EQ(QRect(r.WinLeft, r.WinTop, r.WinWidth, r.WinHeight), shown);
  frame_.reset();  // the screens leave before the frame: no menu rebuild on the way
  for (const QPointer<QWidget>& w : children) EXPECT_TRUE(w.isNull());
}

TEST(MainFrameTitle, FollowsTheStartModeAndDocument) {
  testing_support::TestWorkspace state;
  EXPECT_EQ(MakeTitle(state.workspace), QStringLiteral("ﾖﾙﾀﾞﾑⅡバンドル版 V7.10◆読込DF[]◆Tyld Project◆PDF"));
  state.startup.StartMode = 1;
  state.startup.PrintName = "Beam 1";
  state.startup.DfPath = "/data/model.zpb";
  state.document.LoadDataFile("/data/model.zpb");  // missing: no data, the path's names
  EXPECT_EQ(MakeTitle(state.workspace), QStringLiteral("ﾖﾙﾀﾞﾑⅡバンドル版 V7.10◆自動起動◆読込DF[model.zpb]◆印刷名[Beam 1]◆Tyld Project◆PDF"));
  // A file opened later goes by its own name, in the title as in the footer.
  state.document.LoadDataFile("/data/other.txt");
  EXPECT_EQ(MakeTitle(state.workspace), QStringLiteral("ﾖﾙﾀﾞﾑⅡバンドル版 V7.10◆自動起動◆読込DF[other.txt]◆印刷名[other.txt]◆Tyld Project◆PDF"));
}

TEST(MainFrameFilters, FirstFilterFollowsTheProgramType) {
  EXPECT_TRUE(QtFilterString(false, 4).startsWith(QStringLiteral("All files (*.*) (*)")));
  EXPECT_TRUE(QtFilterString(true, 4).startsWith(QStringLiteral("解析DF-D (*.zpd);;")));
  EXPECT_TRUE(QtFilterString(true, 2).startsWith(QStringLiteral("解析DF-A (*.zpa);;解析DF-B (*.zpb)")));
  EXPECT_TRUE(QtFilterString(true, 7).startsWith(QStringLiteral("All files")));
}

// A big file opens at once (its bytes are read as pages ask for them); Esc cancels the load
// while its rows are still built (a stand-in for the ASCII screen holds the data as its
// row build does), and what would change or replace the data is refused meanwhile.
TEST_F(MainFrameTest, ABigFileOpensAtOnceAndEscDuringTheRowBuildCancelsTheLoad) {
  const QString path = dir_.filePath("big.bin");
  QByteArray bytes;
  for (int i = 0; i < 9 * 1024 * 1024; ++i) bytes.push_back(static_cast<char>(i % 251 + 1));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  document::DocumentBuffer& doc = state_.document;
  QObject::connect(&doc, &document::DocumentBuffer::Loaded, frame_.get(), [&doc] {
    if (doc.Length() > 0) doc.Hold(true);
  });
  QObject::connect(&doc, &document::DocumentBuffer::AboutToReplace, frame_.get(), [&doc] { doc.Hold(false); });
  frame_->show();
  ASSERT_TRUE(frame_->LoadFile(path));
  ASSERT_TRUE(doc.Busy());
  ASSERT_EQ(doc.Length(), bytes.size());
  EXPECT_EQ(DocText(doc), bytes.toStdString());
  EXPECT_TRUE(frame_->windowTitle().contains(QStringLiteral("読込DF[big.bin]")));
  for (Command id : {Command::OpenGeneral, Command::Paste, Command::Save, Command::SaveAs, Command::Undo})
    EXPECT_FALSE(frame_->CanRun(id));

  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QTest::keyClick(frame_.get(), Qt::Key_Escape);
  EXPECT_FALSE(doc.Busy());
  EXPECT_EQ(doc.Length(), 0);
  EXPECT_TRUE(doc.Name().empty());
  EXPECT_TRUE(doc.Path().empty());
  EXPECT_EQ(frame_->statusBar()->currentMessage(), QStringLiteral("読込を中止しました。"));
  EXPECT_EQ(asc_->heard.back(), Heard::Loaded);
  EXPECT_EQ(bin_->heard.back(), Heard::Loaded);
  EXPECT_TRUE(frame_->windowTitle().contains(QStringLiteral("読込DF[]")));
  EXPECT_TRUE(frame_->CanRun(Command::OpenGeneral));
}

}  // namespace
}  // namespace tyld::app
