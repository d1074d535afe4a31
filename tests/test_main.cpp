#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/fonts.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // Widget tests run without a display.
  tyld::platform::SetEnvironmentDefault("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Tests keep their profile store (recent files) away from the user's, in a folder of
  // their own: one named by the process id alone outlived its process, and a later test
  // given the same id found the recent files of another run.
  QStandardPaths::setTestModeEnabled(true);
  const QTemporaryDir profile(QDir::temp().filePath(QStringLiteral("tyld-tests-XXXXXX")));
  if (!profile.isValid()) return 2;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
  tyld::platform::InstallFontSubstitutions();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
