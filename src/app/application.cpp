#include "app/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

#include "document/command_line.h"
#include "document/document_buffer.h"
#include "app/main_window.h"
#include "document/startup_state.h"
#include "app/window_metrics.h"
#include "ascii/ascii_view.h"
#include "binary/binary_view.h"
#include "platform/fonts.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "settings/settings_file.h"
#include "settings/side_options.h"

namespace tyld::app {
namespace {
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
}  // namespace

Application::Application() {
  sinceStart_.start();
  QCoreApplication::setOrganizationName(QStringLiteral("Tyld"));
  QCoreApplication::setApplicationName(QStringLiteral("Tyld"));
}

Application::~Application() = default;

bool Application::InitInstance(int argc, const char* const* argv) {
  platform::InstallFontSubstitutions();
  if (const auto warning = document::ApplyArguments(argc, argv, shared_.startup)) {
    platform::MessageBox(nullptr, Q(warning->text), Q(warning->caption), platform::Buttons::Ok,
                         platform::Icon::Warning);
  }
  if (!CreateMainFrame()) return false;
  ascii::AsciiView* asciiView = nullptr;
  binary::BinaryView* binaryView = nullptr;
  frame_->CreateScreens(
      [this, &binaryView](QWidget* parent) -> pages::ScreenCommands* {
        binaryView = new binary::BinaryView(shared_.workspace, parent);
        return binaryView;
      },
      [this, &asciiView](QWidget* parent) -> pages::ScreenCommands* {
        asciiView = new ascii::AsciiView(shared_.workspace, parent);
        return asciiView;
      });
  // The binary column may read the bytes in the ASCII screen's encoding: once that screen
  // shows the text read in another one, the binary page beside it is drawn again.
  if (asciiView != nullptr && binaryView != nullptr)
    QObject::connect(asciiView, &ascii::AsciiView::SheetsPainted, binaryView,
                     [this, binaryView, shown = std::make_shared<platform::TextEncoding>(shared_.live.AscTextEncoding)] {
                       if (*shown == shared_.live.AscTextEncoding) return;
                       *shown = shared_.live.AscTextEncoding;
                       if (shared_.live.BinColumnFollowsText) binaryView->Repaint();
                     });
  frame_->PlaceMainWindow();
  frame_->show();
  // TYLD_GRAB=FILE.png: save a picture of the main window once it is shown and its file is
  // in, then quit (checks of what users see, under Xvfb or offscreen). FILE.png.times.txt
  // says when the window was shown, the file was in, the first ASCII sheets and the first
  // binary page were painted (-1: never) and the picture was taken. TYLD_GRAB_EARLY=1
  // takes the picture as soon as the first binary page is painted, the read going on.
  const QString grab = qEnvironmentVariable("TYLD_GRAB");
  if (!grab.isEmpty()) {
    const qint64 shownMs = sinceStart_.elapsed();
    // The bytes are read as pages ask for them: the file is "in" when the window shows.
    auto readMs = std::make_shared<qint64>(shownMs);
    auto sheetMs = std::make_shared<qint64>(-1);
    if (asciiView != nullptr)
      QObject::connect(asciiView, &ascii::AsciiView::SheetsPainted, frame_.get(), [this, sheetMs] {
        if (*sheetMs < 0) *sheetMs = sinceStart_.elapsed();
      });
    auto pageMs = std::make_shared<qint64>(-1);
    const int delay = qEnvironmentVariableIntValue("TYLD_GRAB_DELAY_MS");
    auto shoot = [this, grab, delay, shownMs, readMs, sheetMs, pageMs] {
      QTimer::singleShot(delay > 0 ? delay : 800, frame_.get(), [this, grab, shownMs, readMs, sheetMs, pageMs] {
        frame_->grab().save(grab);
        QFile title(grab + QStringLiteral(".title.txt"));
        if (title.open(QIODevice::WriteOnly)) title.write(frame_->windowTitle().toUtf8() + '\n');
        QFile times(grab + QStringLiteral(".times.txt"));
        if (times.open(QIODevice::WriteOnly))
          times.write(QStringLiteral("shown %1 ms\nread %2 ms\nfirst sheet %3 ms\nfirst page %4 ms\ngrabbed %5 ms\n")
                          .arg(shownMs)
                          .arg(*readMs)
                          .arg(*sheetMs)
                          .arg(*pageMs)
                          .arg(sinceStart_.elapsed())
                          .toUtf8());
        frame_->close();
      });
    };
    const bool early = qEnvironmentVariableIntValue("TYLD_GRAB_EARLY") == 1;
    if (binaryView != nullptr)
      QObject::connect(binaryView, &binary::BinaryView::FirstPagePainted, frame_.get(), [this, pageMs, early, shoot] {
        if (*pageMs >= 0) return;
        *pageMs = sinceStart_.elapsed();
        if (early) shoot();
      });
    const document::DocumentBuffer& doc = shared_.document;
    if (!early) {
      if (doc.Busy()) {
        // Once the rows are built.
        auto whenIdle = [&doc, shoot, done = std::make_shared<bool>(false)] {
          if (*done || doc.Busy()) return;
          *done = true;
          shoot();
        };
        QObject::connect(&doc, &document::DocumentBuffer::BusyChanged, frame_.get(), whenIdle);
      } else {
        shoot();
      }
    }
  }
  return true;
}

bool Application::CreateMainFrame() {
  frame_ = std::make_unique<MainWindow>(shared_.workspace);
  MeasureWindowMetrics();
  platform::PrinterSelection& printer = shared_.printers;
  if (!printer.Initialise({})) {
    platform::MessageBox(frame_.get(), QStringLiteral("プリンタが正常に選択されておらず、印刷実行に支障があります。"),
                         QStringLiteral("ヨルダムⅡバンドル版の起動を中止します。"), platform::Buttons::Ok,
                         platform::Icon::Warning);
    return false;
  }
  const QString exeDir = QCoreApplication::applicationDirPath();
  const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  const auto usable = [&fallback](const std::string& dir) {
    const bool usable = settings::IsUsableSettingsDirectory(dir);
    if (!usable) QDir().mkpath(fallback);
    return usable;
  };
  // An installed program keeps one per-user file; a desktop start of an older version left
  // its file in the home folder, which is taken over once.
  if (settings::IsInstalledProgram(exeDir.toStdString(), usable))
    settings::TakeOverSettingsFile(QDir::homePath().toStdString(), fallback.toStdString());
  shared_.paths = settings::DeriveSettingsPath(shared_.startup.StartMode, QDir::currentPath().toStdString(),
                                               exeDir.toStdString(), usable, fallback.toStdString());
  const settings::FileAccess access = settings::StartWithSettings(shared_.paths, shared_.record, shared_.live);
  if (access != settings::FileAccess::Done) {
    const settings::FileAccessMessage m = settings::MessageFor(access, false, shared_.paths.SettingsPath);
    platform::MessageBox(frame_.get(), Q(m.text), Q(m.caption), platform::Buttons::Ok, platform::Icon::Warning);
  }
  const std::string sideOptions = settings::SideOptionsPath(shared_.paths.SettingsPath);
  shared_.live.AscLineBreakRules = settings::ReadLineBreakRules(sideOptions);
  shared_.live.BinColumnFollowsText = settings::ReadColumnFollowsText(sideOptions);
  shared_.live.AscZoomFit = settings::ReadZoomFit(sideOptions, true);
  shared_.live.BinZoomFit = settings::ReadZoomFit(sideOptions, false);
  const settings::UnprintMargins& u = shared_.live.unprint;
  printer.SetPdfMargins({u.top, u.bottom, u.left, u.right});
  if (shared_.startup.StartMode != 0) frame_->LoadFilePath(shared_.startup.DfPath);
  frame_->UpdateTitle();
  return true;
}

}  // namespace tyld::app
